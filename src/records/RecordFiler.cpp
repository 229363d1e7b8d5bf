/*
 * Turns an entry form into an examination record and files it into the tree under a year node and
 * a month node, all within one store transaction. examinationOf() normalises the form's text and
 * maps its captions to codes. fileExamination() skips a record whose room uid the store already
 * holds. It reuses the last year node and its last month node when their names match the
 * examination's date, and appends new nodes otherwise. It then appends the record as the last
 * position and commits. Every failure returns the store's failure reason, without committing.
 */
#include "RecordFiler.h"

#include "ExamStore.h"
#include "TextCodec.h"

#include <QBuffer>
#include <QImageWriter>
#include <QUuid>

namespace RecordFiler {

int sexCode(const QString &sexText)
{
    // Any text other than "男" is coded 2.
    return sexText == QStringLiteral("男") ? 1 : 2;
}

int ageUnitCode(const QString &caption)
{
    // Any caption other than "岁" or "月" is coded 2.
    if (caption == QStringLiteral("岁"))
        return 0;
    if (caption == QStringLiteral("月"))
        return 1;
    return 2;
}

int addressKindCode(const QString &caption)
{
    static const QStringList captions = {QStringLiteral("地址"), QStringLiteral("住院号"), QStringLiteral("门诊号"),
                                         QStringLiteral("床号"), QStringLiteral("部位")};
    const int i = int(captions.indexOf(caption));
    // The code is the caption's place in the list; an unknown caption gives 0.
    return i < 0 ? 0 : i;
}

QByteArray encodePicture(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Converted to RGB32 before writing. A null picture or a failed write gives empty bytes, which
    // bind() stores as NULL.
    writer.setQuality(75);
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

QString failureReason(const ExamStore &store)
{
    return store.failureReason();
}

namespace {

FilingOutcome failed(const ExamStore &store)
{
    FilingOutcome out;
    out.error = failureReason(store);
    return out;
}

} // namespace

ExamRecord examinationOf(const ExamForm &form)
{
    const QDate d = form.date.date();
    ExamRecord r;
    const QString name = TextCodec::removeAllSpaces(form.name);
    // Example: day 7 and name "张三" give "7—张三".
    r.itemName = QString::number(d.day()) + QStringLiteral("—") + name;
    r.sex = sexCode(form.sexText);
    // Icon 0 for code 1 and icon 2 otherwise; the selected icon is the next one.
    r.imageIndex = r.sex == 1 ? 0 : 2;
    r.selectedImageIndex = r.imageIndex + 1;
    r.name = name;
    r.age = TextCodec::removeAllSpaces(form.age);
    r.ageUnit = ageUnitCode(form.ageUnitCaption);
    r.addressKind = addressKindCode(form.addressCaption);
    r.address = TextCodec::removeAllSpaces(form.address);
    r.findings = form.findings;
    r.conclusion = form.conclusion;
    r.note = form.note;
    r.time = form.date;
    r.referringDoctor = TextCodec::removeAllSpaces(form.referringDoctor);
    r.examiningDoctor = TextCodec::removeAllSpaces(form.examiningDoctor);
    r.department = TextCodec::removeAllSpaces(form.department);
    r.picture = encodePicture(form.picture);
    // Every conversion makes a new uid, so converting the same form twice gives two records that
    // the duplicate check does not match.
    r.roomUid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return r;
}

FilingOutcome file(ExamStore &store, const ExamForm &form)
{
    return fileExamination(store, examinationOf(form));
}

FilingOutcome fileExamination(ExamStore &store, const ExamRecord &examination)
{
    FilingOutcome out;
    out.roomUid = examination.roomUid;
    const QDate d = examination.time.date();
    const QString yearName = QString::number(d.year()) + QStringLiteral("年");
    const QString monthName = QString::number(d.month()) + QStringLiteral("月");

    if (!store.isOpen())
        return failed(store);
    StoreTransaction tx(store);
    if (!tx.isActive())
        return failed(store);
    // Under the write scope: no other room files it between this look and
    // the commit.
    if (!examination.roomUid.isEmpty() && store.holdsRoomUid(examination.roomUid)) {
        out.ok = true;
        out.alreadyFiled = true;
        return out;
    }
    int parent = -1;
    int yearIndex = -1;
    // Only the last root (highest item index) is compared. Example: with "2024年" last, an
    // examination dated 2023 gets a new "2023年" node, even if an older one exists.
    if (store.recordCount() > 0) {
        const Condition years{{ExamField::ParentIndex, FieldTerm::Op::Eq, -1}};
        const int yi = store.maxValue(ExamField::ItemIndex, years);
        const int yrec = store.findFirst({{ExamField::ParentIndex, FieldTerm::Op::Eq, -1}, {ExamField::ItemIndex, FieldTerm::Op::Eq, yi}});
        if (yrec > 0 && store.field(yrec, ExamField::ItemName).toString() == yearName) {
            yearIndex = yi;
            const Condition months{{ExamField::ParentIndex, FieldTerm::Op::Eq, yi}};
            if (store.count(months) > 0) {
                const int mi = store.maxValue(ExamField::ItemIndex, months);
                // Likewise only the month with the highest index under that year is reused.
                if (store.field(store.recordNumberOfIndex(mi), ExamField::ItemName).toString() == monthName)
                    parent = mi;
            }
        }
    }
    if (yearIndex < 0) {
        // A negative index means the node could not be appended.
        yearIndex = store.appendNode(yearName, -1, 4);
        if (yearIndex < 0)
            return failed(store);
        out.newYearIndex = yearIndex;
        out.yearName = yearName;
    }
    if (parent < 0) {
        parent = store.appendNode(monthName, yearIndex, 4);
        if (parent < 0)
            return failed(store);
        out.newMonthIndex = parent;
        out.monthName = monthName;
    }

    ExamRecord r = examination;
    r.itemNumber = store.newItemNumber();
    // The count is taken after any new nodes are appended, so the record gets the position past
    // the last one.
    r.itemIndex = store.recordCount();
    r.parentIndex = parent;
    if (store.append(r) == 0 || !tx.commit())
        return failed(store);
    out.ok = true;
    out.roomUid = examination.roomUid;
    out.yearIndex = yearIndex;
    out.parentIndex = parent;
    out.examIndex = r.itemIndex;
    out.examName = r.itemName;
    out.examIcon = r.imageIndex;
    return out;
}

} // namespace RecordFiler
