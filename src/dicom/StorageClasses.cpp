/*
 * Lists the SOP classes and transfer syntaxes the storage service offers in its presentation
 * contexts, and tests a class UID against them. It also registers the JPEG and RLE decoders for
 * the process.
 */
#include "StorageClasses.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djdecode.h>

#include <mutex>

namespace StorageClasses {

QStringList images()
{
    return {QStringLiteral(UID_UltrasoundImageStorage), QStringLiteral(UID_UltrasoundMultiframeImageStorage),
            QStringLiteral(UID_SecondaryCaptureImageStorage)};
}

QStringList reports()
{
    return {QStringLiteral(UID_BasicTextSRStorage), QStringLiteral(UID_EnhancedSRStorage),
            QStringLiteral(UID_ComprehensiveSRStorage)};
}

QStringList transferSyntaxes()
{
    // What the machine sends is kept as it is: its compressed form first,
    // then the uncompressed ones.
    return {QStringLiteral(UID_JPEGProcess1TransferSyntax), QStringLiteral(UID_JPEGProcess2_4TransferSyntax),
            QStringLiteral(UID_JPEGProcess14SV1TransferSyntax), QStringLiteral(UID_RLELosslessTransferSyntax),
            QStringLiteral(UID_LittleEndianExplicitTransferSyntax), QStringLiteral(UID_LittleEndianImplicitTransferSyntax),
            QStringLiteral(UID_BigEndianExplicitTransferSyntax)};
}

bool isImage(const QString &sopClassUid)
{
    // The UID is trimmed first, so padding from the request still matches.
    return images().contains(sopClassUid.trimmed());
}

bool isReport(const QString &sopClassUid)
{
    return reports().contains(sopClassUid.trimmed());
}

} // namespace StorageClasses

namespace DicomDecoders {

void registerOnce()
{
    static std::once_flag once;
    // call_once makes repeated or concurrent calls from any thread register the codecs a single
    // time.
    std::call_once(once, [] {
        DJDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    });
}

} // namespace DicomDecoders
