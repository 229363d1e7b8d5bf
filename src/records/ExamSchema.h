#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// Field kinds of the record store. Memo and bytes fields live in the
// companion (.edt) file, everything else in the .edb file.
enum class FieldType { Integer, Logical, DateTime, Text, Memo, Bytes };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int length = 0; // bytes of GBK text; only for Text

    bool inCompanion() const { return type == FieldType::Memo || type == FieldType::Bytes; }
    bool operator==(const FieldDef &) const = default;
};

// What a field holds when nothing was stored in it: 0, false, an empty
// text, no time, no bytes. Every store reads a missing value as this.
QVariant blankValue(FieldType t);

namespace ExamField {
inline const QString ItemNumber = QStringLiteral("项目编号");
inline const QString ItemIndex = QStringLiteral("项目索引");
inline const QString ParentIndex = QStringLiteral("父项索引");
inline const QString ImageIndex = QStringLiteral("图片索引");
inline const QString SelectedImageIndex = QStringLiteral("选中图片索引");
inline const QString Expanded = QStringLiteral("展开项目");
inline const QString Cut = QStringLiteral("剪切项目");
inline const QString TemporaryOperation = QStringLiteral("临时操作");
inline const QString CopyIndex = QStringLiteral("复制索引");
inline const QString CopyParent = QStringLiteral("复制父项");
inline const QString ItemName = QStringLiteral("项目名称");
inline const QString Name = QStringLiteral("姓名");
inline const QString Sex = QStringLiteral("性别");
inline const QString AgeUnit = QStringLiteral("年龄单位");
inline const QString Age = QStringLiteral("年龄");
inline const QString AddressKind = QStringLiteral("地址标识");
inline const QString Address = QStringLiteral("地址");
inline const QString Department = QStringLiteral("送检科室");
inline const QString Findings = QStringLiteral("描述");
inline const QString Conclusion = QStringLiteral("诊断");
inline const QString Note = QStringLiteral("备注");
inline const QString ReferringDoctor = QStringLiteral("送检医师");
inline const QString ExaminingDoctor = QStringLiteral("检查医师");
inline const QString Time = QStringLiteral("时间");
inline const QString Picture = QStringLiteral("图象");
} // namespace ExamField

// The 25 fields of an examination record, in their fixed order.
const QList<FieldDef> &examFields();

// Tree icons: examinations are below FolderCollapsed.
namespace NodeIcon {
constexpr int Male = 0;
constexpr int Female = 2;
constexpr int FolderCollapsed = 4;
constexpr int FolderExpanded = 6;
} // namespace NodeIcon

// One record of the examination database: a year node, a month node or an
// examination. Blank fields read as 0, false, empty text or a null time.
struct ExamRecord
{
    int itemNumber = 0;
    int itemIndex = 0;
    int parentIndex = 0;
    int imageIndex = 0;
    int selectedImageIndex = 0;
    bool expanded = false;
    bool cut = false;
    bool temporaryOperation = false;
    QString copyIndex;
    QString copyParent;
    QString itemName;
    QString name;
    int sex = 0;
    int ageUnit = 0;
    QString age;
    int addressKind = 0;
    QString address;
    QString department;
    QString findings;
    QString conclusion;
    QString note;
    QString referringDoctor;
    QString examiningDoctor;
    QDateTime time;
    QByteArray picture;
    // The identity the room gave the examination when it filed it (a UUID,
    // not one of the 25 fields): a department's database files it once
    // however often the room sends it. Empty for nodes and older records.
    QString roomUid;

    bool isExamination() const { return imageIndex < NodeIcon::FolderCollapsed; }
    bool isYear() const { return !isExamination() && parentIndex == -1; }

    QVariant value(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);
};
