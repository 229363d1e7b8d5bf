/*
 * Brings a received dataset's text to UTF-8, choosing by its Specific Character Set. With none
 * declared, only the Patient Name bytes are checked, and they are accepted unchanged when they are
 * plain ASCII or valid UTF-8. With a set declared, DCMTK converts the whole dataset in place. Each
 * failure writes a reason for the user into problem and returns false.
 */
#include "DicomText.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmdata/dcspchrs.h>

#include <QStringDecoder>

#include <algorithm>

namespace {

bool isPlainAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

} // namespace

bool convertDatasetToUtf8(DcmDataset &answer, QString *problem)
{
    OFString charset;
    // A missing element leaves charset empty, and the dataset is then handled as undeclared.
    answer.findAndGetOFStringArray(DCM_SpecificCharacterSet, charset);
    const QString declared = QString::fromLatin1(charset.c_str()).trimmed();
    if (declared.isEmpty()) {
        OFString raw;
        answer.findAndGetOFStringArray(DCM_PatientName, raw);
        const QByteArray bytes(raw.c_str(), int(raw.length()));
        if (isPlainAscii(bytes))
            return true;
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder only decodes when its result is turned into a string.
        const QString decoded = utf8.decode(bytes);
        // Both the error flag and a replacement character are checked, so bytes that decoded only
        // with a substitution are still refused.
        if (!utf8.hasError() && !decoded.contains(QChar::ReplacementCharacter))
            return true;
        *problem = QStringLiteral("未声明字符集，姓名无法识别");
        return false;
    }
    if (!DcmSpecificCharacterSet::isConversionAvailable()) {
        *problem = QStringLiteral("本机不支持字符集转换（%1），姓名无法识别").arg(declared);
        return false;
    }
    const OFCondition cond = answer.convertToUTF8();
    if (cond.bad()) {
        *problem = QStringLiteral("字符集“%1”无法转换，姓名无法识别").arg(declared);
        return false;
    }
    return true;
}


