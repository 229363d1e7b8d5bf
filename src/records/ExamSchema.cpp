/*
 * Describes the examination record's schema and maps it onto ExamRecord. examFields() gives the 25
 * field definitions in their fixed order, with each one's storage type and text length. value and
 * setValue turn a field name into the matching member, and blankValue gives each type's empty
 * value. A caller can walk examFields() and move a whole record field by field through value and
 * setValue with each definition's name. roomUid is not among the fields, so these calls never
 * carry it.
 */
#include "ExamSchema.h"

const QList<FieldDef> &examFields()
{
    using T = FieldType;
    // A function-local static is built once, on the first call, and every caller gets a reference
    // to the same list. The length matters only for Text fields; the other kinds carry 0.
    static const QList<FieldDef> fields = {
        {ExamField::ItemNumber, T::Integer, 0},
        {ExamField::ItemIndex, T::Integer, 0},
        {ExamField::ParentIndex, T::Integer, 0},
        {ExamField::ImageIndex, T::Integer, 0},
        {ExamField::SelectedImageIndex, T::Integer, 0},
        {ExamField::Expanded, T::Logical, 0},
        {ExamField::Cut, T::Logical, 0},
        {ExamField::TemporaryOperation, T::Logical, 0},
        {ExamField::CopyIndex, T::Text, 20},
        {ExamField::CopyParent, T::Text, 20},
        {ExamField::ItemName, T::Text, 30},
        {ExamField::Name, T::Text, 30},
        {ExamField::Sex, T::Integer, 0},
        {ExamField::AgeUnit, T::Integer, 0},
        {ExamField::Age, T::Text, 20},
        {ExamField::AddressKind, T::Integer, 0},
        {ExamField::Address, T::Text, 40},
        {ExamField::Department, T::Text, 30},
        {ExamField::Findings, T::Memo, 0},
        {ExamField::Conclusion, T::Memo, 0},
        {ExamField::Note, T::Memo, 0},
        {ExamField::ReferringDoctor, T::Text, 30},
        {ExamField::ExaminingDoctor, T::Text, 30},
        {ExamField::Time, T::DateTime, 0},
        {ExamField::Picture, T::Bytes, 0},
    };
    return fields;
}

// Compares the name with each field constant in turn, so a lookup costs up to 25 string
// comparisons. A name that matches none gives an invalid QVariant, not the field type's blank
// value.
QVariant ExamRecord::value(const QString &f) const
{
    using namespace ExamField;
    if (f == ItemNumber) return itemNumber;
    if (f == ItemIndex) return itemIndex;
    if (f == ParentIndex) return parentIndex;
    if (f == ImageIndex) return imageIndex;
    if (f == SelectedImageIndex) return selectedImageIndex;
    if (f == Expanded) return expanded;
    if (f == Cut) return cut;
    if (f == TemporaryOperation) return temporaryOperation;
    if (f == CopyIndex) return copyIndex;
    if (f == CopyParent) return copyParent;
    if (f == ItemName) return itemName;
    if (f == Name) return name;
    if (f == Sex) return sex;
    if (f == AgeUnit) return ageUnit;
    if (f == Age) return age;
    if (f == AddressKind) return addressKind;
    if (f == Address) return address;
    if (f == Department) return department;
    if (f == Findings) return findings;
    if (f == Conclusion) return conclusion;
    if (f == Note) return note;
    if (f == ReferringDoctor) return referringDoctor;
    if (f == ExaminingDoctor) return examiningDoctor;
    if (f == Time) return time;
    if (f == Picture) return picture;
    return {};
}

// Converts with QVariant's to* functions, so a value of another type is coerced: the text "12"
// becomes 12 in an integer field, and text that does not convert becomes 0. A field name that
// matches none is ignored without any sign.
void ExamRecord::setValue(const QString &f, const QVariant &v)
{
    using namespace ExamField;
    if (f == ItemNumber) itemNumber = v.toInt();
    else if (f == ItemIndex) itemIndex = v.toInt();
    else if (f == ParentIndex) parentIndex = v.toInt();
    else if (f == ImageIndex) imageIndex = v.toInt();
    else if (f == SelectedImageIndex) selectedImageIndex = v.toInt();
    else if (f == Expanded) expanded = v.toBool();
    else if (f == Cut) cut = v.toBool();
    else if (f == TemporaryOperation) temporaryOperation = v.toBool();
    else if (f == CopyIndex) copyIndex = v.toString();
    else if (f == CopyParent) copyParent = v.toString();
    else if (f == ItemName) itemName = v.toString();
    else if (f == Name) name = v.toString();
    else if (f == Sex) sex = v.toInt();
    else if (f == AgeUnit) ageUnit = v.toInt();
    else if (f == Age) age = v.toString();
    else if (f == AddressKind) addressKind = v.toInt();
    else if (f == Address) address = v.toString();
    else if (f == Department) department = v.toString();
    else if (f == Findings) findings = v.toString();
    else if (f == Conclusion) conclusion = v.toString();
    else if (f == Note) note = v.toString();
    else if (f == ReferringDoctor) referringDoctor = v.toString();
    else if (f == ExaminingDoctor) examiningDoctor = v.toString();
    else if (f == Time) time = v.toDateTime();
    else if (f == Picture) picture = v.toByteArray();
}

// Text and Memo share one case, so both give the same empty string; DateTime gives a null time and
// Bytes an empty array.
QVariant blankValue(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return 0;
    case FieldType::Logical: return false;
    case FieldType::Text:
    case FieldType::Memo: return QString(QLatin1String(""));
    case FieldType::DateTime: return QDateTime();
    case FieldType::Bytes: return QByteArray();
    }
    // Reached only when t holds a value outside the enumerators; the result is then an invalid
    // QVariant.
    return {};
}
