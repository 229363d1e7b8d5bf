/*
 * Judges a just-received file before the service answers the request. It reloads the file without
 * its large values, compares class and instance with the request, and then checks a report for its
 * content or an image for complete pixel data. It returns the DICOM status, 0 for success, and
 * writes the user text of any refusal into reason.
 */
#include "StoredObjectCheck.h"

#include "StorageClasses.h"

#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmnet/dimse.h>

#include <QFile>

namespace StoredObjectCheck {

namespace {

QString stringOf(DcmItem &item, const DcmTagKey &tag)
{
    OFString value;
    item.findAndGetOFString(tag, value);
    return QString::fromLatin1(value.c_str()).trimmed();
}

quint16 refuse(quint16 status, QString *reason, const QString &text)
{
    *reason = text;
    return status;
}

} // namespace

quint16 check(const QString &path, const QString &sopClassUid, const QString &sopInstanceUid, QString *reason)
{
    DcmFileFormat file;
    // Large values (the pixels) stay on disk: only their lengths are read.
    const OFCondition cond = file.loadFile(OFFilename(QFile::encodeName(path).constData()), EXS_Unknown,
                                           EGL_noChange, 4096);
    if (cond.bad())
        return refuse(STATUS_STORE_Error_CannotUnderstand, reason,
                      QStringLiteral("收到的对象无法读取（%1），已拒收").arg(QString::fromLatin1(cond.text())));
    DcmDataset &data = *file.getDataset();
    const QString sopClass = stringOf(data, DCM_SOPClassUID);
    if (sopClass != sopClassUid.trimmed() || stringOf(data, DCM_SOPInstanceUID) != sopInstanceUid.trimmed())
        return refuse(STATUS_STORE_Error_DataSetDoesNotMatchSOPClass, reason,
                      QStringLiteral("收到的对象与请求不符，已拒收"));
    // A report only needs a CONTAINER root with a content sequence. Its pixel rules below do not
    // apply.
    if (StorageClasses::isReport(sopClass)) {
        DcmSequenceOfItems *content = nullptr;
        if (stringOf(data, DCM_ValueType) != QLatin1String("CONTAINER")
            || data.findAndGetSequence(DCM_ContentSequence, content).bad() || !content)
            return refuse(STATUS_STORE_Error_DataSetDoesNotMatchSOPClass, reason,
                          QStringLiteral("收到的结构化报告没有内容，已拒收"));
        return 0;
    }
    // A class that is neither report nor image is refused as unsupported, not as mismatched.
    if (!StorageClasses::isImage(sopClass))
        return refuse(STATUS_STORE_Refused_SOPClassNotSupported, reason, QStringLiteral("不接收此类对象（%1）").arg(sopClass));
    Uint16 rows = 0, columns = 0, samples = 0, allocated = 0;
    if (data.findAndGetUint16(DCM_Rows, rows).bad() || data.findAndGetUint16(DCM_Columns, columns).bad()
        || data.findAndGetUint16(DCM_SamplesPerPixel, samples).bad()
        || data.findAndGetUint16(DCM_BitsAllocated, allocated).bad() || rows == 0 || columns == 0 || samples == 0
        || (allocated != 8 && allocated != 16))
        return refuse(STATUS_STORE_Error_DataSetDoesNotMatchSOPClass, reason,
                      QStringLiteral("收到的图像缺少尺寸或像素格式，已拒收"));
    Sint32 frames = 1;
    if (data.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    DcmElement *pixels = nullptr;
    if (data.findAndGetElement(DCM_PixelData, pixels).bad() || !pixels)
        return refuse(STATUS_STORE_Error_DataSetDoesNotMatchSOPClass, reason, QStringLiteral("收到的图像没有像素数据，已拒收"));
    const DcmXfer xfer(data.getOriginalXfer());
    if (!xfer.isEncapsulated()) {
        // For example, 480 rows × 640 columns × 3 samples × 1 byte × 2 frames gives 1,843,200
        // bytes. Computing in 64 bits keeps large multiframes from overflowing.
        const unsigned long long expected = (unsigned long long)rows * columns * samples * (allocated / 8) * Uint32(frames);
        if (pixels->getLength() < expected)
            return refuse(STATUS_STORE_Error_DataSetDoesNotMatchSOPClass, reason,
                          QStringLiteral("收到的图像不完整（像素数据 %1 字节，应为 %2 字节），已拒收")
                              .arg(pixels->getLength())
                              .arg(expected));
    } else {
        DcmPixelData *pixelData = OFstatic_cast(DcmPixelData *, pixels);
        DcmPixelSequence *sequence = nullptr;
        E_TransferSyntax syntax = data.getOriginalXfer();
        // The first item of a pixel sequence is the offset table, so fewer than two items means no
        // compressed fragment arrived.
        if (pixelData->getEncapsulatedRepresentation(syntax, nullptr, sequence).bad() || !sequence
            || sequence->card() < 2)
            return refuse(STATUS_STORE_Error_DataSetDoesNotMatchSOPClass, reason,
                          QStringLiteral("收到的压缩图像没有像素数据，已拒收"));
    }
    return 0;
}

} // namespace StoredObjectCheck
