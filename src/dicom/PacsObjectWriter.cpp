/*
 * Writes the two DICOM files sent to the archive for a filed examination: an Encapsulated PDF
 * holding the report, and a Secondary Capture RGB image of the report picture. Both take their
 * patient, study and series elements from putPatientAndStudy, each with its own series UID and
 * number. Both are saved through saveFile, which writes a .part file, syncs it and renames it into
 * place. Each writer calls DicomAssociation::initialise first so the data dictionary is loaded
 * before any element is inserted, and on failure returns false with the reason in error.
 */
#include "PacsObjectWriter.h"

#include "DicomAssociation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/dcmdata/dctk.h>

#include <QFile>

#include <unistd.h>

namespace {

OFString utf8(const QString &text)
{
    // The explicit length keeps every byte of the UTF-8 text and matches the ISO_IR 192 set that
    // every dataset declares.
    const QByteArray bytes = text.toUtf8();
    return OFString(bytes.constData(), bytes.size());
}

// Characters with a meaning inside a person name value are not kept; a
// component group holds 64 characters.
QString personName(const QString &text)
{
    QString out = text;
    for (QChar c : {u'^', u'=', u'\\'})
        out.remove(c);
    // Trimming comes before the cut, so leading blanks do not use up the 64; the cut counts UTF-16
    // units, not bytes. E.g. "Li^Ming" becomes "LiMing".
    return out.trimmed().left(64);
}

void putPatientAndStudy(DcmDataset &ds, const PacsExamination &exam, const PacsIdentities &ids,
                        const QString &stationAeTitle, const QString &seriesUid, const QString &modality,
                        int seriesNumber)
{
    ds.putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    ds.putAndInsertOFStringArray(DCM_PatientName, utf8(personName(exam.name)));
    ds.putAndInsertOFStringArray(DCM_PatientID, utf8(exam.patientId.left(64)));
    // An unknown birth date is written as a present, empty element.
    ds.putAndInsertString(DCM_PatientBirthDate,
                          exam.birthDate.isValid() ? exam.birthDate.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData() : "");
    // Any sex other than the two form values is written as "O".
    const char *sex = exam.sex == QStringLiteral("男") ? "M" : exam.sex == QStringLiteral("女") ? "F" : "O";
    ds.putAndInsertString(DCM_PatientSex, sex);
    const QString age = dicomAge(exam.age, exam.ageUnit);
    // Patient Age is left out entirely when the form's age cannot be expressed.
    if (!age.isEmpty())
        ds.putAndInsertString(DCM_PatientAge, age.toLatin1().constData());

    // The study, content and creation dates and times all come from the filing time; an invalid
    // examTime gives empty strings.
    const QByteArray date = exam.examTime.date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray time = exam.examTime.time().toString(QStringLiteral("HHmmss")).toLatin1();
    ds.putAndInsertString(DCM_StudyInstanceUID, ids.studyInstanceUid.toLatin1().constData());
    ds.putAndInsertString(DCM_StudyDate, date.constData());
    ds.putAndInsertString(DCM_StudyTime, time.constData());
    // The accession number is cut to 16 characters here and in the Study ID alike.
    ds.putAndInsertOFStringArray(DCM_AccessionNumber, utf8(exam.accessionNumber.left(16)));
    ds.putAndInsertOFStringArray(DCM_ReferringPhysicianName, utf8(personName(exam.referringPhysician)));
    // The study's identifier for people: the accession number when the
    // worklist gave one, else the examination's time (16 characters at most).
    const QString studyId = exam.accessionNumber.isEmpty() ? exam.examTime.toString(QStringLiteral("yyyyMMddHHmmss"))
                                                           : exam.accessionNumber.left(16);
    // The fallback yyyyMMddHHmmss text has 14 characters, within the 16 allowed.
    ds.putAndInsertOFStringArray(DCM_StudyID, utf8(studyId));
    ds.putAndInsertString(DCM_StudyDescription, "超声检查");

    ds.putAndInsertString(DCM_Modality, modality.toLatin1().constData());
    ds.putAndInsertString(DCM_SeriesInstanceUID, seriesUid.toLatin1().constData());
    // The series number is fixed by object type, 1 for the picture and 2 for the document; the
    // instance number comes from ids and rises with each changed report.
    ds.putAndInsertString(DCM_SeriesNumber, QByteArray::number(seriesNumber).constData());
    ds.putAndInsertString(DCM_InstanceNumber, QByteArray::number(ids.instanceNumber).constData());
    ds.putAndInsertString(DCM_ContentDate, date.constData());
    ds.putAndInsertString(DCM_ContentTime, time.constData());
    ds.putAndInsertString(DCM_InstanceCreationDate, date.constData());
    ds.putAndInsertString(DCM_InstanceCreationTime, time.constData());
    ds.putAndInsertString(DCM_Manufacturer, "QCWS");
    ds.putAndInsertString(DCM_StationName, stationAeTitle.toLatin1().constData());
    if (!exam.department.isEmpty())
        ds.putAndInsertOFStringArray(DCM_InstitutionalDepartmentName, utf8(exam.department.left(64)));
}

// Saves beside the target and renames, so that a queue never holds half a file.
bool saveFile(DcmFileFormat &file, const QString &path, QString *error)
{
    // The partial file sits beside the target in the same folder, so the rename stays within one
    // file system.
    const QString partial = path + QStringLiteral(".part");
    // Saved as explicit little endian, one of the two transfer syntaxes that makeScu offers.
    const OFCondition cond = file.saveFile(partial.toLocal8Bit().constData(), EXS_LittleEndianExplicit);
    if (cond.bad()) {
        QFile::remove(partial);
        *error = QStringLiteral("无法写入DICOM文件 %1：%2").arg(path, DicomAssociation::describe(cond));
        return false;
    }
    QFile part(partial);
    // The file is reopened only to fsync its data before the rename; if it cannot be opened, the
    // sync is skipped and the rename still happens.
    if (part.open(QIODevice::ReadWrite)) {
        part.flush();
        ::fsync(part.handle());
        part.close();
    }
    // The old target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        *error = QStringLiteral("无法写入DICOM文件 %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

namespace PacsObjectWriter {

bool writeReportDocument(const QString &path, const PacsExamination &exam, const PacsIdentities &ids,
                         const QString &stationAeTitle, QString *error)
{
    DicomAssociation::initialise();
    // An empty PDF fails before any dataset is built.
    if (exam.reportPdf.isEmpty()) {
        *error = QStringLiteral("报告PDF为空");
        return false;
    }
    DcmFileFormat file;
    DcmDataset &ds = *file.getDataset();
    ds.putAndInsertString(DCM_SOPClassUID, UID_EncapsulatedPDFStorage);
    ds.putAndInsertString(DCM_SOPInstanceUID, ids.documentInstanceUid.toLatin1().constData());
    // The document goes into series 2 with modality DOC and the document UIDs from ids.
    putPatientAndStudy(ds, exam, ids, stationAeTitle, ids.documentSeriesUid, QStringLiteral("DOC"), 2);
    // WSD marks an object made on a workstation; the YES for burned-in annotation says the patient
    // data is part of the rendered report.
    ds.putAndInsertString(DCM_ConversionType, "WSD");
    ds.putAndInsertString(DCM_BurnedInAnnotation, "YES");
    ds.putAndInsertOFStringArray(DCM_DocumentTitle, utf8(QStringLiteral("超声检查报告")));
    // The Concept Name Code Sequence is present but holds no item.
    ds.insertEmptyElement(DCM_ConceptNameCodeSequence);
    ds.putAndInsertString(DCM_AcquisitionDateTime,
                          exam.examTime.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1().constData());
    ds.putAndInsertString(DCM_MIMETypeOfEncapsulatedDocument, "application/pdf");
    QByteArray pdf = exam.reportPdf;
    // DICOM values have even length, so an odd-sized PDF gets one zero byte: 1001 bytes are stored
    // as 1002.
    if (pdf.size() % 2)
        pdf.append('\0');
    ds.putAndInsertUint8Array(DCM_EncapsulatedDocument, reinterpret_cast<const Uint8 *>(pdf.constData()),
                              unsigned(pdf.size()));
    return saveFile(file, path, error);
}

bool writePictureImage(const QString &path, const PacsExamination &exam, const PacsIdentities &ids,
                       const QString &stationAeTitle, QString *error)
{
    DicomAssociation::initialise();
    if (exam.picture.isNull()) {
        *error = QStringLiteral("报告图片为空");
        return false;
    }
    // RGB888 gives three bytes per pixel in R, G, B order, which is what RGB with planar
    // configuration 0 (interleaved) describes.
    const QImage rgb = exam.picture.convertToFormat(QImage::Format_RGB888);
    DcmFileFormat file;
    DcmDataset &ds = *file.getDataset();
    ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds.putAndInsertString(DCM_SOPInstanceUID, ids.imageInstanceUid.toLatin1().constData());
    putPatientAndStudy(ds, exam, ids, stationAeTitle, ids.imageSeriesUid, QStringLiteral("US"), 1);
    ds.putAndInsertString(DCM_ConversionType, "WSD");
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 3);
    ds.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds.putAndInsertUint16(DCM_Rows, Uint16(rgb.height()));
    ds.putAndInsertUint16(DCM_Columns, Uint16(rgb.width()));
    // Eight bits allocated and stored, high bit 7 and unsigned representation: each sample is one
    // plain byte.
    ds.putAndInsertUint16(DCM_BitsAllocated, 8);
    ds.putAndInsertUint16(DCM_BitsStored, 8);
    ds.putAndInsertUint16(DCM_HighBit, 7);
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
    ds.putAndInsertString(DCM_BurnedInAnnotation, "NO");
    // A report picture has no patient orientation and no side of its own:
    // both are present and empty, as the standard allows for such a picture.
    ds.insertEmptyElement(DCM_PatientOrientation);
    ds.insertEmptyElement(DCM_Laterality);
    QByteArray pixels;
    // The reserve leaves room for the possible padding byte.
    pixels.reserve(rgb.width() * rgb.height() * 3 + 1);
    // Each scan line is copied as width×3 bytes, which drops the padding QImage keeps at the end
    // of a line; e.g. a 5-pixel row is 15 bytes, padded to 16 in the image, and copied as 15.
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    // The whole block is padded to even length: a 5×3 image gives 45 bytes, stored as 46.
    if (pixels.size() % 2)
        pixels.append('\0');
    ds.putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8 *>(pixels.constData()),
                              unsigned(pixels.size()));
    return saveFile(file, path, error);
}

} // namespace PacsObjectWriter
