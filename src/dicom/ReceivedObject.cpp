/*
 * Reads DICOM objects received from other systems. read sorts a file into image or report by its
 * SOP class and collects patient, study and time fields; frame decodes one frame into a QImage for
 * display; measurements walks a structured report's content tree for numeric items. All three go
 * through load, which initialises the DICOM library and parses the whole file, and nothing is kept
 * between calls. The walk carries laterality and fetus context from each level down to the items
 * below it, and each measurement's own modifiers refine a copy of that context.
 */
#include "ReceivedObject.h"

#include "DicomAssociation.h"
#include "DicomText.h"
#include "StorageClasses.h"
#include "WorklistItem.h"

#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <QHash>

#include <functional>

namespace ReceivedObjectReader {

namespace {

// Returns the whole value, with all components joined by backslashes, decoded as UTF-8 and trimmed
// of padding. The result is empty when the tag is absent.
QString stringOf(DcmItem &item, const DcmTagKey &tag)
{
    OFString value;
    if (item.findAndGetOFStringArray(tag, value).bad())
        return {};
    return QString::fromUtf8(value.c_str(), int(value.length())).trimmed();
}

QDateTime dateTimeOf(DcmItem &item, const DcmTagKey &date, const DcmTagKey &time)
{
    // Only the first 8 characters are parsed as yyyyMMdd. An invalid date gives an invalid
    // QDateTime, which tells callers to try the next pair of tags.
    const QDate d = QDate::fromString(stringOf(item, date).left(8), QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        return {};
    // Fractional seconds are dropped and a short time is padded with zeros: "1234" becomes
    // "123400", which is 12:34:00. An unparsable time falls back to midnight.
    const QString digits = stringOf(item, time).section(QLatin1Char('.'), 0, 0);
    const QTime t = QTime::fromString(digits.left(6).leftJustified(6, QLatin1Char('0')), QStringLiteral("HHmmss"));
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

bool load(DcmFileFormat &file, const QString &path, QString *error)
{
    DicomAssociation::initialise();
    const OFCondition cond = file.loadFile(OFFilename(path.toLocal8Bit().constData()));
    if (cond.bad()) {
        *error = QStringLiteral("无法读取DICOM文件（%1）").arg(QString::fromLocal8Bit(cond.text()));
        return false;
    }
    return true;
}

} // namespace

bool read(const QString &path, ReceivedObject *object, QString *error)
{
    DcmFileFormat file;
    if (!load(file, path, error))
        return false;
    DcmDataset &data = *file.getDataset();
    ReceivedObject o;
    o.path = path;
    o.sopClassUid = stringOf(data, DCM_SOPClassUID);
    o.sopInstanceUid = stringOf(data, DCM_SOPInstanceUID);
    o.studyInstanceUid = stringOf(data, DCM_StudyInstanceUID);
    if (StorageClasses::isImage(o.sopClassUid)) {
        o.kind = ReceivedObject::Kind::Image;
        // A missing, unreadable or non-positive NumberOfFrames counts as one frame.
        Sint32 frames = 1;
        if (data.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
            frames = 1;
        o.frames = int(frames);
    } else if (StorageClasses::isReport(o.sopClassUid)) {
        o.kind = ReceivedObject::Kind::Report;
    } else {
        *error = QStringLiteral("不接收的对象类型（%1）").arg(o.sopClassUid);
        return false;
    }
    o.patientId = stringOf(data, DCM_PatientID);
    o.accessionNumber = stringOf(data, DCM_AccessionNumber);
    QString problem;
    // The name is read only after the dataset's text was converted to UTF-8. If the conversion
    // fails, the name stays empty while the other fields are still returned.
    if (convertDatasetToUtf8(data, &problem))
        o.patientName = personNameText(stringOf(data, DCM_PatientName));
    o.time = dateTimeOf(data, DCM_ContentDate, DCM_ContentTime);
    // Content date and time come first; study date and time are used when the content date is
    // missing or invalid.
    if (!o.time.isValid())
        o.time = dateTimeOf(data, DCM_StudyDate, DCM_StudyTime);
    *object = o;
    return true;
}

QImage frame(const QString &path, int index, QString *error, int maxSide)
{
    DicomAssociation::initialise();
    DicomDecoders::registerOnce();
    DcmFileFormat file;
    if (!load(file, path, error))
        return {};
    DcmDataset *data = file.getDataset();
    const E_TransferSyntax xfer = data->getOriginalXfer();
    // Only the frame asked for is decoded, so a long loop stays small.
    DicomImage image(&file, xfer, CIF_UsePartialAccessToPixelData, static_cast<unsigned long>(index), 1);
    // Decoding failures show up as a status other than EIS_Normal and are reported with DCMTK's
    // text for that status.
    if (image.getStatus() != EIS_Normal) {
        *error = QStringLiteral("无法显示图像（%1）").arg(QString::fromLatin1(DicomImage::getString(image.getStatus())));
        return {};
    }
    if (image.isMonochrome()) {
        // The machine's own window; without one an 8-bit picture is shown as
        // stored, a deeper one stretched over the frame's range.
        if (image.getWindowCount() > 0)
            image.setWindow(0);
        else if (image.getDepth() <= 8)
            image.setNoVoiTransformation();
        else
            image.setMinMaxWindow();
    }
    DicomImage *source = &image;
    std::unique_ptr<DicomImage> scaled;
    // Scaled only when a side exceeds maxSide, keeping the aspect ratio. For example, maxSide 512
    // on 1024 by 768 gives f 0.5 and 512 by 384; each side is at least 1 pixel. If scaling fails,
    // the full-size image is used.
    if (maxSide > 0 && (image.getWidth() > unsigned(maxSide) || image.getHeight() > unsigned(maxSide))) {
        const double f = double(maxSide) / double(std::max(image.getWidth(), image.getHeight()));
        scaled.reset(image.createScaledImage(std::max(1UL, (unsigned long)(image.getWidth() * f)),
                                             std::max(1UL, (unsigned long)(image.getHeight() * f)), 1));
        if (scaled && scaled->getStatus() == EIS_Normal)
            source = scaled.get();
    }
    const int w = int(source->getWidth());
    const int h = int(source->getHeight());
    // 8 bits per sample from frame 0 of the decoded set, with the planar flag 0 giving interleaved
    // RGB, hence w*3 bytes per row below. The buffer belongs to the DicomImage.
    const void *pixels = source->getOutputData(8, 0, 0);
    if (!pixels || w <= 0 || h <= 0) {
        *error = QStringLiteral("无法显示图像（像素数据不完整）");
        return {};
    }
    if (source->isMonochrome()) {
        QImage gray(static_cast<const uchar *>(pixels), w, h, w, QImage::Format_Grayscale8);
        // A QImage built on an external buffer does not copy it. convertToFormat makes the copy
        // that outlives image and scaled when they are destroyed on return.
        return gray.convertToFormat(QImage::Format_RGB32);
    }
    QImage rgb(static_cast<const uchar *>(pixels), w, h, w * 3, QImage::Format_RGB888);
    return rgb.convertToFormat(QImage::Format_RGB32);
}

namespace {

struct Code
{
    QString scheme;
    QString value;
    QString meaning;
    // Matches scheme and value only. The meaning text is ignored, so any wording of the same code
    // matches.
    bool is(const char *s, const char *v) const { return scheme == QLatin1String(s) && value == QLatin1String(v); }
};

// Only the first item of the sequence is read. An absent sequence gives an empty Code, which
// matches none of the codes checked here.
Code codeIn(DcmItem &item, const DcmTagKey &sequence)
{
    DcmItem *code = nullptr;
    if (item.findAndGetSequenceItem(sequence, code, 0).bad() || !code)
        return {};
    return {stringOf(*code, DCM_CodingSchemeDesignator), stringOf(*code, DCM_CodeValue), stringOf(*code, DCM_CodeMeaning)};
}

// What an observation context or concept modifier says about the items it
// belongs to.
struct Context
{
    QString laterality;
    // 0 means no fetus was named.
    int fetus = 0;
};

// Each side is recognised under both the SRT and the SCT scheme, so either coding gives the same
// text.
QString sideOf(const Code &c)
{
    if (c.is("SRT", "G-A100") || c.is("SCT", "24028007"))
        return QStringLiteral("右");
    if (c.is("SRT", "G-A101") || c.is("SCT", "7771000"))
        return QStringLiteral("左");
    return {};
}

bool isLaterality(const Code &c)
{
    return c.is("SRT", "G-C171") || c.is("SCT", "272741003");
}

bool isFetusId(const Code &c)
{
    return c.is("LN", "11951-1") || c.is("DCM", "121037") || c.is("DCM", "121030");
}

// A number above 0 is taken as given. A single letter counts by its place in the alphabet, so "B"
// gives 2. Anything else, including "0", gives 0.
int fetusNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok && n > 0)
        return n;
    // Letters name twins as "A", "B", ...
    if (text.size() == 1 && text.at(0).isLetter())
        return text.at(0).toUpper().unicode() - 'A' + 1;
    return 0;
}

// Reads a context item (observation context or concept modifier) into ctx.
void readContext(DcmItem &item, Context &ctx)
{
    const Code name = codeIn(item, DCM_ConceptNameCodeSequence);
    const QString type = stringOf(item, DCM_ValueType);
    // Laterality is taken only from a CODE item. An unrecognised side code sets the side to empty,
    // clearing any inherited one.
    if (isLaterality(name) && type == QLatin1String("CODE")) {
        ctx.laterality = sideOf(codeIn(item, DCM_ConceptCodeSequence));
    } else if (isFetusId(name)) {
        // A fetus id may come as a number in its measured value or as text.
        if (type == QLatin1String("NUM")) {
            DcmItem *measured = nullptr;
            if (item.findAndGetSequenceItem(DCM_MeasuredValueSequence, measured, 0).good() && measured)
                ctx.fetus = fetusNumber(stringOf(*measured, DCM_NumericValue));
        } else {
            ctx.fetus = fetusNumber(stringOf(item, DCM_TextValue));
        }
    }
}

// An unknown or absent derivation code gives Other.
ReceivedMeasurement::Derivation derivationOf(const Code &c)
{
    using D = ReceivedMeasurement::Derivation;
    if (c.is("SRT", "R-00317") || c.is("SCT", "373098007"))
        return D::Mean;
    if (c.is("SRT", "G-A437") || c.is("SCT", "56851009"))
        return D::Maximum;
    if (c.is("SRT", "R-404FB") || c.is("SCT", "255605001"))
        return D::Minimum;
    if (c.is("DCM", "121411"))
        return D::Last;
    return D::Other;
}

void walk(DcmItem &parent, Context inherited, ReceivedMeasurements &out, int depth)
{
    DcmSequenceOfItems *content = nullptr;
    // The depth limit stops recursion on a content tree nested more than 64 levels deep.
    if (depth > 64 || parent.findAndGetSequence(DCM_ContentSequence, content).bad() || !content)
        return;
    // The context items of this level apply to every sibling and below.
    Context ctx = inherited;
    // In this first pass, context items are collected before any measurement is read, so one that
    // follows a measurement in the sequence still applies to it.
    for (unsigned long i = 0; i < content->card(); ++i) {
        DcmItem *item = content->getItem(i);
        const QString relation = stringOf(*item, DCM_RelationshipType);
        if (relation == QLatin1String("HAS OBS CONTEXT") || relation == QLatin1String("HAS CONCEPT MOD"))
            readContext(*item, ctx);
    }
    for (unsigned long i = 0; i < content->card(); ++i) {
        DcmItem *item = content->getItem(i);
        // Every item that is not a NUM is walked into with this level's context. A NUM's own
        // children are read only as its modifiers below.
        if (stringOf(*item, DCM_ValueType) != QLatin1String("NUM")) {
            walk(*item, ctx, out, depth + 1);
            continue;
        }
        DcmItem *measured = nullptr;
        if (item->findAndGetSequenceItem(DCM_MeasuredValueSequence, measured, 0).bad() || !measured)
            continue;  // a NUM without a value ("not measurable")
        bool ok = false;
        const double value = stringOf(*measured, DCM_NumericValue).toDouble(&ok);
        // A value that does not parse as a number skips the item.
        if (!ok)
            continue;
        ReceivedMeasurement m;
        const Code name = codeIn(*item, DCM_ConceptNameCodeSequence);
        m.scheme = name.scheme;
        m.code = name.value;
        m.meaning = name.meaning;
        m.value = value;
        // The unit stored is the code value, not its meaning.
        m.unit = codeIn(*measured, DCM_MeasurementUnitsCodeSequence).value;
        // A copy, so that one measurement's own laterality or fetus does not spread to its
        // siblings.
        Context own = ctx;
        DcmSequenceOfItems *mods = nullptr;
        if (item->findAndGetSequence(DCM_ContentSequence, mods).good() && mods) {
            for (unsigned long k = 0; k < mods->card(); ++k) {
                DcmItem *mod = mods->getItem(k);
                const Code modName = codeIn(*mod, DCM_ConceptNameCodeSequence);
                // Two modifiers set fields directly. Every other child is read as context for this
                // measurement only.
                if (modName.is("DCM", "121401"))
                    m.derivation = derivationOf(codeIn(*mod, DCM_ConceptCodeSequence));
                else if (modName.is("DCM", "121404"))
                    m.chosen = true;
                else
                    readContext(*mod, own);
            }
        }
        m.laterality = own.laterality;
        m.fetus = own.fetus;
        out.append(m);
    }
}

} // namespace

ReceivedMeasurements measurements(const QString &path, QString *error)
{
    DcmFileFormat file;
    if (!load(file, path, error))
        return {};
    ReceivedMeasurements out;
    // The walk starts at the dataset's root with no laterality and fetus 0.
    walk(*file.getDataset(), Context{}, out, 0);
    return out;
}

} // namespace ReceivedObjectReader
