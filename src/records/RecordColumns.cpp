/*
 * Converts field values between QVariant and the columns of the local pair, following each field's
 * type. read() and bind() are inverses: a NULL read back gives the type's blank value, and bind()
 * writes NULL for an invalid time or an empty picture. setterFor() returns a plain function that
 * copies one column straight into an ExamRecord member. For times it uses a fast parser that falls
 * back to the general one.
 */
#include "RecordColumns.h"

#include "LocalSchema.h"

using Sqlite::Statement;
using LocalSchema::DateFormat;

namespace RecordColumns {

QVariant read(const Statement &st, int col, FieldType type)
{
    // NULL columns come back as the type's blank value.
    if (st.isNull(col))
        return blankValue(type);
    switch (type) {
    // The 64-bit column is narrowed to int.
    case FieldType::Integer: return int(st.columnInt(col));
    case FieldType::Logical: return st.columnInt(col) != 0;
    case FieldType::Text:
    case FieldType::Memo: return st.columnText(col);
    // Text not matching the stored format gives an invalid QDateTime.
    case FieldType::DateTime: return QDateTime::fromString(st.columnText(col), DateFormat);
    case FieldType::Bytes: return st.columnBlob(col);
    }
    return {};
}

void bind(Statement &st, int index, const FieldDef &def, const QVariant &value)
{
    // A null or invalid value becomes the type's blank for every type except times and pictures,
    // which keep it so they can be stored as NULL.
    const QVariant v = (value.isValid() && !value.isNull()) || def.type == FieldType::DateTime || def.type == FieldType::Bytes
        ? value
        : blankValue(def.type);
    switch (def.type) {
    case FieldType::Integer:
    case FieldType::Logical:
        st.bindInt(index, v.toLongLong());
        break;
    case FieldType::Text:
    case FieldType::Memo:
        st.bindText(index, v.toString());
        break;
    case FieldType::DateTime: {
        const QDateTime t = v.toDateTime();
        if (t.isValid())
            st.bindText(index, t.toString(DateFormat));
        else
            st.bindNull(index);
        break;
    }
    case FieldType::Bytes: {
        const QByteArray b = v.toByteArray();
        // An empty picture is stored as NULL, and read() then returns the blank value.
        if (b.isEmpty())
            st.bindNull(index);
        else
            st.bindBlob(index, b);
        break;
    }
    }
}

namespace {

// The stored form "yyyy-MM-dd HH:mm:ss" read digit by digit: a scan of many
// records would spend most of its time in the general date parser.
QDateTime parseStoredTime(const QString &text)
{
    // Any text that is not exactly 19 characters goes to the general parser.
    if (text.size() != 19)
        return QDateTime::fromString(text, DateFormat);
    auto num = [&](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            const char16_t c = text[i].unicode();
            // A non-digit gives -1, which makes the date or time invalid and sends the text to the
            // general parser. Example: "2024-03-07 09:30:00" reads as 2024, 3, 7 and 9, 30, 0.
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const QDate d(num(0, 4), num(5, 2), num(8, 2));
    const QTime t(num(11, 2), num(14, 2), num(17, 2));
    if (!d.isValid() || !t.isValid())
        return QDateTime::fromString(text, DateFormat);
    return QDateTime(d, t);
}

} // namespace

Setter setterFor(const QString &f)
{
    using namespace ExamField;
// Non-capturing lambdas convert to the plain function pointer Setter.
#define QCWS_INT(member) [](ExamRecord &r, const Statement &st, int c) { r.member = int(st.columnInt(c)); }
#define QCWS_BOOL(member) [](ExamRecord &r, const Statement &st, int c) { r.member = st.columnInt(c) != 0; }
#define QCWS_TEXT(member) [](ExamRecord &r, const Statement &st, int c) { r.member = st.columnText(c); }
    // Built once, on the first call. A NULL time gives an invalid QDateTime without parsing.
    static const QList<std::pair<QString, Setter>> setters = {
        {ItemNumber, QCWS_INT(itemNumber)},
        {ImageIndex, QCWS_INT(imageIndex)},
        {SelectedImageIndex, QCWS_INT(selectedImageIndex)},
        {Expanded, QCWS_BOOL(expanded)},
        {Cut, QCWS_BOOL(cut)},
        {TemporaryOperation, QCWS_BOOL(temporaryOperation)},
        {CopyIndex, QCWS_TEXT(copyIndex)},
        {CopyParent, QCWS_TEXT(copyParent)},
        {ItemName, QCWS_TEXT(itemName)},
        {Name, QCWS_TEXT(name)},
        {Sex, QCWS_INT(sex)},
        {AgeUnit, QCWS_INT(ageUnit)},
        {Age, QCWS_TEXT(age)},
        {AddressKind, QCWS_INT(addressKind)},
        {Address, QCWS_TEXT(address)},
        {Department, QCWS_TEXT(department)},
        {Findings, QCWS_TEXT(findings)},
        {Conclusion, QCWS_TEXT(conclusion)},
        {Note, QCWS_TEXT(note)},
        {ReferringDoctor, QCWS_TEXT(referringDoctor)},
        {ExaminingDoctor, QCWS_TEXT(examiningDoctor)},
        {Time, [](ExamRecord &r, const Statement &st, int c) { r.time = st.isNull(c) ? QDateTime() : parseStoredTime(st.columnText(c)); }},
        {Picture, [](ExamRecord &r, const Statement &st, int c) { r.picture = st.columnBlob(c); }},
    };
#undef QCWS_INT
#undef QCWS_BOOL
#undef QCWS_TEXT
    // Linear search by field name; an unknown name falls through to nullptr.
    for (const auto &[name, setter] : setters) {
        if (name == f)
            return setter;
    }
    return nullptr;
}

} // namespace RecordColumns
