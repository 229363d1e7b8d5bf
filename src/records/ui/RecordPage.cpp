/*
 * Runs the record page: a tree of years, months and examinations read from the examination
 * database into a RecordTreeModel, and a set of boxes that show the examination clicked. The boxes
 * stay read-only until 修改记录. Loading keeps the examination's identity (record number, item number,
 * item name), its field values and the box texts as the baseline. locateLoaded finds that
 * examination again after its position moves, and saveEdits compares the store with the baseline
 * inside a transaction, asking the user again on each conflict with another room. After imports,
 * deletes, a mismatched filing or another room's changes, rebuildKeepingView reads the tree anew
 * and restores the expanded folders, the selection and the scroll position through name paths.
 * Record history and local import appear only while a department database is in use.
 */
#include "RecordPage.h"

#include "CanvasWidget.h"
#include "Controls.h"
#include "DepartmentStore.h"
#include "ExamText.h"
#include "HistoryImportControlsTable.h"
#include "LocalPairImport.h"
#include "LocalPairImportDialog.h"
#include "LoginController.h"
#include "RecordHistoryDialog.h"
#include "RecordStore.h"
#include "RecordSearchPanel.h"
#include "RecordTreeModel.h"
#include "TextCodec.h"
#include "SpreadsheetExportPanel.h"
#include "UserPrompt.h"
#include "Workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

namespace {

// The eight node pictures: male, female, closed folder, open folder, each
// plain and selected.
QList<QPixmap> nodePictures()
{
    QList<QPixmap> out;
    const QColor colours[] = {QColor(40, 110, 200), QColor(210, 70, 120), QColor(220, 170, 50), QColor(230, 190, 70)};
    // Pictures are appended kind by kind, plain and then selected, so picture 2 × kind + selected:
    // 0/1 male, 2/3 female, 4/5 closed folder, 6/7 open folder. appendFiled and onExpanded use 4
    // and 6 by these positions.
    for (int kind = 0; kind < 4; ++kind) {
        for (int selected = 0; selected < 2; ++selected) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            QColor c = colours[kind];
            // A selected picture has the same shape as the plain one, drawn in a darker shade
            // (factor 130).
            if (selected)
                c = c.darker(130);
            p.setBrush(c);
            p.setPen(c.darker(150));
            // The two person kinds are a head over a rounded body; the open folder is the closed
            // box with a lighter flap drawn over it.
            if (kind < 2) {
                p.drawEllipse(5, 1, 6, 6);
                p.drawRoundedRect(3, 8, 10, 7, 3, 3);
            } else if (kind == 2) {
                p.drawRect(1, 4, 14, 10);
            } else {
                p.drawRect(1, 4, 14, 10);
                p.setBrush(c.lighter(130));
                p.drawPolygon(QPolygon({QPoint(3, 14), QPoint(6, 7), QPoint(15, 7), QPoint(13, 14)}));
            }
            out << pm;
        }
    }
    return out;
}

const QString PromptTitle = QStringLiteral("提示");

// The boxes of the record page that 修改记录 opens, with the field each one
// shows. Names typed for people and places are stored without blanks, as
// filing stores them; the report texts as typed.
struct EditableBox
{
    const char *control;
    QString field;
    bool textBox;     // a QPlainTextEdit, else a QLineEdit
    // True for the names: saveEdits removes every blank from these boxes' text before storing it.
    bool spaceless;
};
// This order is the order in which saveEdits writes the changed fields and in which both sides of
// a conflict are listed to the user.
const QList<EditableBox> &editableBoxes()
{
    static const QList<EditableBox> boxes = {
        {"记录姓名编辑框", ExamField::Name, false, true},
        {"记录性别编辑框", ExamField::Sex, false, true},
        {"记录年龄编辑框", ExamField::Age, false, true},
        {"记录地址编辑框", ExamField::Address, false, true},
        {"记录科室编辑框", ExamField::Department, false, true},
        {"记录送检医师编辑框", ExamField::ReferringDoctor, false, true},
        {"记录检查医师编辑框", ExamField::ExaminingDoctor, false, true},
        {"记录描述编辑框", ExamField::Findings, true, false},
        {"记录结论编辑框", ExamField::Conclusion, true, false},
        {"记录备注编辑框", ExamField::Note, true, false},
    };
    return boxes;
}

// Opening of every question asked when unsaved edits are about to be left; each caller appends its
// own question.
const QString Unsaved = QStringLiteral("检查记录已修改但尚未保存，");

} // namespace

RecordPage::RecordPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_model(new RecordTreeModel(this))
    , m_view(controls.must<QTreeView>(QStringLiteral("记录树型框")))
{
    m_model->setIcons(nodePictures());
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on an outbox row, which has no record behind it, becomes its position among the
    // extra rows, which the arithmetic takes to be the last top-level rows: with 5 top-level rows,
    // 2 of them extra, row 3 becomes extra row 0.
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && m_model->itemIndexOf(index) == RecordTreeModel::NotARecord)
            loadExtraRow(index.row() - (m_model->rowCount() - int(m_model->extraRows().size())));
        else if (index.isValid())
            loadItem(m_model->itemIndexOf(index));
    });
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex &i) { onExpanded(i, true); });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex &i) { onExpanded(i, false); });
    connect(m_view, &QTreeView::customContextMenuRequested, this, &RecordPage::onContextMenu);

    m_menu = new QMenu(QStringLiteral("树形框右键"), m_view);
    m_menu->setObjectName(QStringLiteral("树形框右键"));
    // The actions' order fixes their places in m_menu->actions(): 0 to 2 are the counts, 3 is the
    // separator, 4 to 6 are the deletes. onContextMenu depends on these places.
    for (const char *text : {"统计此日人数", "统计此月人数", "统计此年人数"})
        connect(m_menu->addAction(QString::fromUtf8(text)), &QAction::triggered, this, &RecordPage::countSelected);
    m_menu->addSeparator();
    for (const char *text : {"删除此项", "删除此月全部记录", "删除此年全部记录"})
        connect(m_menu->addAction(QString::fromUtf8(text)), &QAction::triggered, this, &RecordPage::deleteSelected);

    // What the page shows is the archive: it is changed only on purpose.
    m_c.addControls(HistoryImportControlsTable::controls());
    // This must follow addControls: resolveControls looks up the history and import buttons that
    // the table just added.
    resolveControls();
    connect(m_shown.editButton, &QPushButton::clicked, this, &RecordPage::startEditing);
    connect(m_shown.saveButton, &QPushButton::clicked, this, [this] { saveEdits(true); });
    // The date is never unlocked: it is not among editableBoxes, so setEditing does not touch it.
    m_shown.date->setReadOnly(true);
    connect(m_shown.historyButton, &QPushButton::clicked, this, &RecordPage::showHistory);
    connect(m_shown.importButton, &QPushButton::clicked, this, &RecordPage::importLocalPair);
    showDepartmentButtons();
    // Nothing is loaded yet (m_loadedRecord is 0), so this leaves 修改记录 and 修改历史 disabled.
    setEditing(false);

    m_search = new RecordSearchPanel(controls, workstation.examDatabase(), prompt, [this](int item) { openItem(item); }, this);
    m_export = new SpreadsheetExportPanel(controls, workstation, prompt, this);
    // Other rooms' writes to the department database rebuild the tree through this signal; this
    // room's own imports and deletes call rebuildKeepingView themselves.
    connect(&workstation.departmentDatabase(), &DepartmentStore::changedElsewhere, this, &RecordPage::followOtherRooms);
}

void RecordPage::resolveControls()
{
    Shown &s = m_shown;
    s.name = m_c.must<QLineEdit>(QStringLiteral("记录姓名编辑框"));
    s.sex = m_c.must<QLineEdit>(QStringLiteral("记录性别编辑框"));
    s.age = m_c.must<QLineEdit>(QStringLiteral("记录年龄编辑框"));
    s.address = m_c.must<QLineEdit>(QStringLiteral("记录地址编辑框"));
    s.department = m_c.must<QLineEdit>(QStringLiteral("记录科室编辑框"));
    s.referringDoctor = m_c.must<QLineEdit>(QStringLiteral("记录送检医师编辑框"));
    s.examiningDoctor = m_c.must<QLineEdit>(QStringLiteral("记录检查医师编辑框"));
    s.findings = m_c.must<QPlainTextEdit>(QStringLiteral("记录描述编辑框"));
    s.conclusion = m_c.must<QPlainTextEdit>(QStringLiteral("记录结论编辑框"));
    s.note = m_c.must<QPlainTextEdit>(QStringLiteral("记录备注编辑框"));
    s.ageUnit = m_c.must<QLabel>(QStringLiteral("记录岁标签"));
    s.addressCaption = m_c.must<QLabel>(QStringLiteral("记录地址标签"));
    s.departmentCaption = m_c.must<QLabel>(QStringLiteral("记录科室标签"));
    s.date = m_c.must<QDateTimeEdit>(QStringLiteral("记录日期框"));
    s.canvas = m_c.must<CanvasWidget>(QStringLiteral("记录画板"));
    s.editButton = m_c.must<QPushButton>(QStringLiteral("修改记录按钮"));
    s.saveButton = m_c.must<QPushButton>(QStringLiteral("保存修改按钮"));
    s.historyButton = m_c.must<QPushButton>(QStringLiteral("修改历史按钮"));
    s.importButton = m_c.must<QPushButton>(QStringLiteral("导入本机数据库按钮"));
    s.formExaminer = m_c.must<QComboBox>(QStringLiteral("检查医师组合框"));
    // Each editable box is looked up as the widget type the table names and stored by its field;
    // setEditing and shownTexts later tell the two kinds apart with qobject_cast.
    for (const EditableBox &b : editableBoxes()) {
        const QString name = QString::fromUtf8(b.control);
        s.editable.insert(b.field, b.textBox ? static_cast<QWidget *>(m_c.must<QPlainTextEdit>(name)) : m_c.must<QLineEdit>(name));
    }
}

void RecordPage::setEditing(bool on)
{
    m_editing = on;
    for (QWidget *box : std::as_const(m_shown.editable)) {
        if (auto *text = qobject_cast<QPlainTextEdit *>(box))
            text->setReadOnly(!on);
        else
            static_cast<QLineEdit *>(box)->setReadOnly(!on);
    }
    // Editing and history need a database record (m_loadedRecord > 0). An outbox row is loaded
    // with record number 0, so it can be viewed but neither edited nor traced.
    m_shown.editButton->setEnabled(!on && m_loadedRecord > 0);
    m_shown.saveButton->setEnabled(on);
    m_shown.historyButton->setEnabled(m_loadedRecord > 0);
}

void RecordPage::showDepartmentButtons()
{
    // Both conditions are checked on every call; build and clear call this again so the buttons
    // follow the database as it opens and closes.
    const bool department = m_ws.usesDepartmentDatabase() && m_ws.examDatabase().isOpen();
    m_shown.historyButton->setVisible(department);
    m_shown.importButton->setVisible(department);
}

// Makes the doctor now chosen in the examination form's examining-doctor box, with blanks removed,
// the author of the department-database changes that follow; the rest of the author stays as it
// was. Without a department database it does nothing.
void RecordPage::noteChangeAuthor()
{
    if (!m_ws.usesDepartmentDatabase())
        return;
    DepartmentStore &db = m_ws.departmentDatabase();
    ChangeAuthor author = db.changeAuthor();
    author.doctor = TextCodec::removeAllSpaces(m_shown.formExaminer->currentText());
    db.setChangeAuthor(author);
}

void RecordPage::showHistory()
{
    if (m_loadedRecord <= 0 || !m_ws.usesDepartmentDatabase())
        return;
    // The record number may have moved since loading, so the examination is found again first.
    const int n = locateLoaded();
    if (n <= 0) {
        m_prompt.message(PromptTitle, QStringLiteral("该检查记录已不在数据库中。"));
        return;
    }
    bool ok = false;
    // ok tells a failed read apart from an examination that was never changed, which gives an
    // empty list and the 未被修改过 caption.
    const QList<ExamChange> changes = m_ws.departmentDatabase().history(n, &ok);
    if (!ok) {
        m_prompt.message(PromptTitle, QStringLiteral("无法读取修改历史：") + RecordFiler::failureReason(m_ws.examDatabase()));
        return;
    }
    RecordHistoryDialog dialog(m_loadedText, changes, m_view->window());
    dialog.exec();
}

void RecordPage::importLocalPair()
{
    if (!m_ws.usesDepartmentDatabase() || !m_ws.examDatabase().isOpen())
        return;
    // A yes saves the edits without a second question; a no leaves them on the page and the import
    // goes ahead.
    if (hasUnsavedEdits()
        && m_prompt.question(QStringLiteral("询问"), Unsaved + QStringLiteral("是否保存修改？")))
        saveEdits(false);
    const QString remembered = m_ws.settings().databasePath;
    const QString path = m_prompt.openFileName(QStringLiteral("导入本机数据库"), LoginController::DatabaseFilter,
                                               remembered.isEmpty() ? QString() : QFileInfo(remembered).absolutePath());
    if (!path.isEmpty())
        importLocalPairFrom(path);
}

void RecordPage::importLocalPairFrom(const QString &path)
{
    RecordStore source;
    // When the source cannot be opened, nothing has been written and the author is not changed.
    if (!source.open(path)) {
        m_prompt.message(PromptTitle, QStringLiteral("无法打开本机数据库 %1（文件不存在、已损坏或正被其他程序使用）。").arg(path));
        return;
    }
    // Records brought in are written under the name of the examining doctor now chosen.
    noteChangeAuthor();
    LocalPairImportDialog dialog(QFileInfo(path).fileName(), m_view->window());
    // The dialog is shown without exec(), and processEvents paints it before the import starts,
    // because run() works on this thread between its progress calls.
    dialog.show();
    QApplication::processEvents();
    LocalPairImport importer(source, m_ws.departmentDatabase());
    // The importer is declared after the dialog and so is destroyed before it, which keeps the
    // captured reference valid for every progress call.
    importer.setProgress([&dialog](int done, int total) { return dialog.progress(done, total); });
    const ImportSummary s = importer.run();
    dialog.hide();
    source.close();
    // This room's own writes bring no notification: the tree is read anew.
    rebuildKeepingView();
    // Search results point at records by position, and the import may have moved those records.
    m_search->followStore();
    const QString counts = QStringLiteral("导入检查记录 %1 份（其中有图片的 %2 份），跳过 %3 份（已在科室数据库中），失败 %4 份；本机数据库共有检查记录 %5 份。")
                               .arg(s.examinations).arg(s.pictures).arg(s.skipped).arg(s.failed).arg(s.total);
    // An error is reported first, then a stop, then unread records; each message tells what a
    // later import will do with what is left.
    if (!s.error.isEmpty())
        m_prompt.message(PromptTitle, QStringLiteral("导入中断：") + s.error + QStringLiteral("。\r\n") + counts
                                     + QStringLiteral("\r\n已导入的记录已保存，再次导入将从中断处继续。"));
    else if (s.stopped)
        m_prompt.message(PromptTitle, QStringLiteral("导入已停止。\r\n") + counts + QStringLiteral("\r\n再次导入将从停止处继续。"));
    else if (s.failed > 0)
        m_prompt.message(PromptTitle, QStringLiteral("导入完成，但有记录未能读出。\r\n") + counts + QStringLiteral("\r\n再次导入将重试这些记录。"));
    else
        m_prompt.message(PromptTitle, QStringLiteral("导入完成。\r\n") + counts);
}

// Texts of the editable boxes by field, as typed and with blanks kept; compared with m_shownAtLoad
// to tell whether there are unsaved edits.
QMap<QString, QString> RecordPage::shownTexts() const
{
    QMap<QString, QString> out;
    for (auto box = m_shown.editable.cbegin(); box != m_shown.editable.cend(); ++box) {
        auto *text = qobject_cast<QPlainTextEdit *>(box.value());
        out.insert(box.key(), text ? text->toPlainText() : static_cast<QLineEdit *>(box.value())->text());
    }
    return out;
}

void RecordPage::startEditing()
{
    // Nothing can be edited without a database record, and a click while already editing changes
    // nothing.
    if (m_loadedRecord <= 0 || m_editing)
        return;
    setEditing(true);
    m_shown.findings->setFocus();
}

bool RecordPage::hasUnsavedEdits() const
{
    // Unlocking alone is not an unsaved edit: some box must differ from what loading put there, so
    // typing the old text back counts as no change.
    return m_editing && m_loadedRecord > 0 && shownTexts() != m_shownAtLoad;
}

// True when nothing was left unsaved or the save went through. False when the user declined, the
// examination is gone or the write failed; the edits then stay on the page. ask = false skips only
// the first confirmation: a conflict with another room is always asked about.
bool RecordPage::saveEdits(bool ask)
{
    // No real change: the boxes are only locked again.
    if (!hasUnsavedEdits()) {
        setEditing(false);
        return true;
    }
    if (ask
        && !m_prompt.question(QStringLiteral("询问"),
                              QStringLiteral("确定保存对 ") + m_loadedText + QStringLiteral(" 检查记录的修改？")))
        return false;
    ExamStore &db = m_ws.examDatabase();
    noteChangeAuthor();
    const QString failed = QStringLiteral("保存修改失败，检查记录未改变：");
    // Each round checks and writes in one transaction; a conflict that the user accepts starts
    // another round against the store as it is then.
    for (;;) {
        QStringList theirs;
        ExamRecord seen;
        {
            // The check and the write in one transaction: no other room
            // writes in between.
            StoreTransaction tx(db);
            if (!tx.isActive()) {
                m_prompt.message(PromptTitle, failed + RecordFiler::failureReason(db));
                return false;
            }
            const int n = locateLoaded();
            // The record is read inside the transaction, so the comparison below sees exactly what
            // the write will go over.
            const auto r = n > 0 ? db.record(n) : std::nullopt;
            if (!r) {
                m_prompt.message(PromptTitle, failed + QStringLiteral("该检查记录已不在数据库中"));
                return false;
            }
            // The store is compared with the field values as loaded (m_loadedValues), not with the
            // boxes, so only other rooms' changes show up here.
            theirs = changedSinceLoaded(*r);
            if (theirs.isEmpty()) {
                const QMap<QString, QString> now = shownTexts();
                QList<std::pair<QString, QVariant>> values;
                QString itemName = r->itemName;
                int icon = r->imageIndex;
                // Only fields whose box text changed are written; a field that another room
                // changed and this user did not stays as stored.
                for (const EditableBox &b : editableBoxes()) {
                    if (now.value(b.field) == m_shownAtLoad.value(b.field))
                        continue;
                    const QString text = b.spaceless ? TextCodec::removeAllSpaces(now.value(b.field)) : now.value(b.field);
                    if (b.field == ExamField::Sex) {
                        // Sex is stored as a code and also sets the node pictures: code 1 gives
                        // the male picture, any other code the female one, and the selected
                        // picture is stored as icon + 1, as nodePictures pairs them.
                        const int sex = RecordFiler::sexCode(text);
                        icon = sex == 1 ? NodeIcon::Male : NodeIcon::Female;
                        values.append({ExamField::Sex, sex});
                        values.append({ExamField::ImageIndex, icon});
                        values.append({ExamField::SelectedImageIndex, icon + 1});
                        continue;
                    }
                    if (b.field == ExamField::Name) {
                        // The node text is the day and the name: it follows the name.
                        itemName = r->itemName.section(QStringLiteral("—"), 0, 0) + QStringLiteral("—") + text;
                        values.append({ExamField::ItemName, itemName});
                    }
                    values.append({b.field, text});
                }
                // Either failure is reported, and the function returns with the edits still on the
                // page.
                if (!db.setFields(n, values) || !tx.commit()) {
                    m_prompt.message(PromptTitle, failed + RecordFiler::failureReason(db));
                    return false;
                }
                // The tree node's text and picture are changed in place instead of reading the
                // tree anew.
                m_model->setText(r->itemIndex, itemName);
                if (icon != r->imageIndex)
                    m_model->setIcon(r->itemIndex, icon);
                // Cleared first so that loadItem finds no unsaved edits and does not ask again;
                // loadItem then shows the saved record and takes it as the new baseline.
                m_editing = false;
                loadItem(r->itemIndex);
                return true;
            }
            // Another room saved this examination since it was shown here:
            // the transaction ends before the question, so the other rooms
            // are not held up while the user reads.
            seen = *r;
            // The picture is dropped so the copy holds only field values, like m_loadedValues.
            seen.picture.clear();
            // The record number and item name found in this round are kept in case the examination
            // moved or was renamed.
            m_loadedRecord = n;
            m_loadedText = r->itemName;
        }
        QStringList mine;
        const QMap<QString, QString> now = shownTexts();
        // The user's side is listed as field：new text, beside the other room's side from
        // changedSinceLoaded.
        for (const EditableBox &b : editableBoxes()) {
            if (now.value(b.field) != m_shownAtLoad.value(b.field))
                mine << b.field + QStringLiteral("：") + now.value(b.field);
        }
        const QString text = QStringLiteral("该检查记录在您打开后已被其他工作站修改。\r\n\r\n其他工作站保存的内容：\r\n")
            + theirs.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n您的修改：\r\n") + mine.join(QStringLiteral("\r\n"))
            + QStringLiteral("\r\n\r\n是否仍保存您的修改？您的修改将替换其他工作站对同一项的内容，其余内容保留其他工作站保存的。"
                             "（选“否”不保存，您的修改仍留在页面上。）");
        if (!m_prompt.question(QStringLiteral("询问"), text, UserPrompt::Icon::Exclamation, true))
            return false;
        // Yes: the version just shown is the one the save goes over; should
        // it change again meanwhile, the user is asked again.
        m_loadedValues = seen;
    }
}

// Finds the loaded examination's current record number from the remembered record number, item
// number and item name; callers treat a result not above 0 as gone.
int RecordPage::locateLoaded() const
{
    const ExamStore &db = m_ws.examDatabase();
    const int n = db.locate(m_loadedRecord, m_loadedItemNumber, m_loadedText);
    // Without an item number (0) there is nothing else to match on, so the answer from locate
    // stands.
    if (n > 0 || m_loadedItemNumber <= 0)
        return n;
    // Renamed in another room: the same item number filed at the same time.
    return db.findFirst({{ExamField::ItemNumber, FieldTerm::Op::Eq, m_loadedItemNumber},
                         {ExamField::Time, FieldTerm::Op::Eq, m_loadedValues.time}});
}

// Lists every editable field whose stored value differs from its value at loading, as field：stored
// value with sex in words; an empty list means no other room changed those fields.
QStringList RecordPage::changedSinceLoaded(const ExamRecord &stored) const
{
    QStringList theirs;
    for (const EditableBox &b : editableBoxes()) {
        const QVariant after = stored.value(b.field);
        if (m_loadedValues.value(b.field) != after)
            theirs << b.field + QStringLiteral("：") + (b.field == ExamField::Sex ? ExamText::sex(after.toInt()) : after.toString());
    }
    return theirs;
}

// True lets the report go ahead: when there is nothing to save, when the user chooses not to save,
// or when the save works. False only when the save was tried and failed.
bool RecordPage::settleEditsForReport()
{
    if (!hasUnsavedEdits())
        return true;
    if (!m_prompt.question(QStringLiteral("询问"), Unsaved + QStringLiteral("是否先保存修改再输出报告？")))
        return true;
    return saveEdits(false);
}

// Drops the examination's identity and the baseline, tells the workstation that none is loaded,
// and locks the boxes; the box texts themselves are left as they are.
void RecordPage::forgetLoaded()
{
    m_loadedRecord = 0;
    m_loadedItemNumber = 0;
    m_loadedText.clear();
    m_shownAtLoad.clear();
    m_ws.clearLoadedExamination();
    setEditing(false);
}

void RecordPage::build()
{
    // While m_building is set, onExpanded writes no expansion state and changes no folder picture.
    m_building = true;
    m_view->setUpdatesEnabled(false);
    m_model->build(m_ws.examDatabase());
    m_view->setUpdatesEnabled(true);
    m_building = false;
    // A rebuild can follow a database change, so the department buttons are checked again.
    showDepartmentButtons();
}

void RecordPage::clear()
{
    // Search results, tree and loaded examination are all dropped, and the department buttons
    // checked again.
    m_search->reset();
    m_model->clear();
    forgetLoaded();
    showDepartmentButtons();
}

int RecordPage::selectedItem() const
{
    const QModelIndexList sel = m_view->selectionModel()->selectedIndexes();
    // -1 when nothing is selected; with single selection the first index is the only one.
    return sel.isEmpty() ? -1 : m_model->itemIndexOf(sel.first());
}

void RecordPage::selectItem(int itemIndex)
{
    const QModelIndex i = m_model->readItem(itemIndex);
    // An item the model gives no index for leaves the selection as it was.
    if (!i.isValid())
        return;
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(i);
}

void RecordPage::setAddressCaption(const QString &caption)
{
    m_c.layOutAddressCaption(caption, m_shown.addressCaption, m_shown.address, m_shown.departmentCaption, m_shown.department,
                             106);
}

void RecordPage::emptyPage()
{
    for (QLineEdit *box : {m_shown.name, m_shown.sex, m_shown.age, m_shown.address, m_shown.referringDoctor,
                           m_shown.examiningDoctor})
        box->clear();
    for (QPlainTextEdit *box : {m_shown.findings, m_shown.conclusion, m_shown.note})
        box->clear();
    // The date box shows the current moment instead of the earlier examination's date.
    m_shown.date->setDateTime(QDateTime::currentDateTime());
    m_shown.canvas->clear();
    // An empty page shows no examination: printing it must not fetch the
    // picture of the one shown before.
    forgetLoaded();
}

void RecordPage::loadItem(int itemIndex)
{
    // Edits of the examination shown are not dropped without a word.
    if (hasUnsavedEdits()
        && m_prompt.question(QStringLiteral("询问"), Unsaved + QStringLiteral("是否保存修改？")))
        saveEdits(false);
    // The boxes are locked whichever answer was given; after a no, showRecord overwrites the
    // unsaved texts.
    setEditing(false);
    QApplication::processEvents();
    ExamStore &db = m_ws.examDatabase();
    const int n = db.recordNumberOfIndex(itemIndex);
    const auto r = n > 0 ? db.record(n) : std::nullopt;
    // A missing record or a node that is not an examination, such as a year or month folder,
    // empties the page.
    if (!r || !r->isExamination()) {
        emptyPage();
        return;
    }
    m_loadedRecord = n;
    m_loadedItemNumber = r->itemNumber;
    m_loadedText = r->itemName;
    // The values as loaded are the baseline that saveEdits and followOtherRooms compare the store
    // with; the picture is dropped so only fields are kept.
    m_loadedValues = *r;
    m_loadedValues.picture.clear();
    // Unlike an outbox row, no picture is handed to the workstation here.
    m_ws.setLoadedExamination({n, r->itemNumber, r->itemName, {}});
    showRecord(*r);
    // The baseline is taken after showRecord, so it holds the texts exactly as shown, such as sex
    // as 男 or 女 rather than its code.
    m_shownAtLoad = shownTexts();
    setEditing(false);
}

void RecordPage::loadExtraRow(int row)
{
    if (hasUnsavedEdits()
        && m_prompt.question(QStringLiteral("询问"), Unsaved + QStringLiteral("是否保存修改？")))
        saveEdits(false);
    setEditing(false);
    // The waiting line's place among the lines that read the same.
    const QStringList rows = m_model->extraRows();
    if (row < 0 || row >= rows.size() || !m_ws.usesDepartmentDatabase()) {
        emptyPage();
        return;
    }
    // Rows that read alike are matched in order: a row with two identical rows before it skips the
    // first two matching waiting entries and shows the third.
    int same = 0;
    for (int i = 0; i < row; ++i)
        same += rows[i] == rows[row] ? 1 : 0;
    for (const DepartmentOutbox::Entry &e : m_ws.departmentSender().waiting()) {
        if (OutboxSender::waitingLine(e.examination) != rows[row] || same-- > 0)
            continue;
        // emptyPage comes first to clear the boxes showRecord leaves alone and to forget the
        // previous examination.
        emptyPage();
        showRecord(e.examination);
        // Not in the database yet: nothing to edit or trace, the report
        // takes its picture from the outbox's file.
        m_ws.setLoadedExamination({0, 0, e.examination.itemName, e.examination.picture});
        m_shownAtLoad = shownTexts();
        setEditing(false);
        return;
    }
    // No waiting entry matches the row, so the page is emptied.
    emptyPage();
}

void RecordPage::showRecord(const ExamRecord &record)
{
    const ExamRecord *r = &record;
    m_shown.name->setText(r->name);
    // Only codes 1 and 2 set the sex box; any other code leaves it unchanged.
    if (r->sex == 1 || r->sex == 2)
        m_shown.sex->setText(r->sex == 1 ? QStringLiteral("男") : QStringLiteral("女"));
    m_shown.age->setText(r->age);
    // ageUnit indexes 岁, 月 and 天 in that order, so 1 shows 月; a value out of range leaves the unit
    // label as it was.
    static const QStringList units = {QStringLiteral("岁"), QStringLiteral("月"), QStringLiteral("天")};
    if (r->ageUnit >= 0 && r->ageUnit < units.size())
        m_shown.ageUnit->setText(units[r->ageUnit]);
    const QString caption = addressCaptionFor(r->addressKind);
    if (!caption.isEmpty())
        setAddressCaption(caption);
    m_shown.address->setText(r->address);
    m_shown.department->setText(r->department);
    m_shown.findings->setPlainText(r->findings);
    m_shown.conclusion->setPlainText(r->conclusion);
    m_shown.note->setPlainText(r->note);
    m_shown.date->setDateTime(r->time);
    m_shown.referringDoctor->setText(r->referringDoctor);
    m_shown.examiningDoctor->setText(r->examiningDoctor);
    // The picture is decoded as JPEG; empty or unreadable data gives a null image.
    m_shown.canvas->setImage(QImage::fromData(r->picture, "JPEG"));
}

// Reached from the search panel: selects the item, expands it and loads it. An item the model
// cannot find does nothing.
void RecordPage::openItem(int itemIndex)
{
    const QModelIndex i = m_model->readItem(itemIndex);
    if (!i.isValid())
        return;
    selectItem(itemIndex);
    m_view->expand(i);
    loadItem(itemIndex);
}

void RecordPage::appendFiled(const FilingOutcome &o)
{
    // A filing adds the examination and, when they are new, its year and month nodes: a filing
    // that opens a new year and month adds 3 records.
    const int added = (o.newYearIndex >= 0 ? 1 : 0) + (o.newMonthIndex >= 0 ? 1 : 0) + 1;
    // When the tree's count plus these does not equal the store's count, some other change came in
    // between.
    if (m_model->count() + added != m_ws.examDatabase().recordCount()) {
        // Other rooms filed or deleted since the tree was last read: the
        // filing's positions are those of the store, not of this tree.
        rebuildKeepingView();
    } else {
        // Parent -1 puts a new year at the top level; years and months get picture 4, the closed
        // folder.
        if (o.newYearIndex >= 0)
            m_model->append(-1, o.yearName, 4);
        if (o.newMonthIndex >= 0)
            m_model->append(o.yearIndex, o.monthName, 4);
        m_model->append(o.parentIndex, o.examName, o.examIcon);
    }
    QApplication::processEvents();
    selectItem(o.examIndex);
    loadItem(o.examIndex);
}

void RecordPage::onExpanded(const QModelIndex &index, bool expanded)
{
    if (m_building || !index.isValid())
        return;
    const int k = m_model->itemIndexOf(index);
    ExamStore &db = m_ws.examDatabase();
    // Each expansion or collapse made by the user is written to the store for that item.
    db.setExpanded(k, expanded);
    const int icon = m_model->iconOf(k);
    // The folder picture follows the state: 4 closed and 6 open, by nodePictures' order.
    if (expanded && icon == 4)
        m_model->setIcon(k, 6);
    else if (!expanded && icon == 6)
        m_model->setIcon(k, 4);
    if (expanded)
        return;
    // Collapsing an ancestor of the selected item empties the record page.
    for (int s = selectedItem(); s >= 0; s = m_model->parentOf(s)) {
        if (m_model->parentOf(s) == k) {
            loadItem(k);
            return;
        }
    }
}

void RecordPage::onContextMenu(const QPoint &pos)
{
    const int s = selectedItem();
    if (s < 0)
        return;
    // The page shows the node the menu will act on.
    loadItem(s);
    // Pictures below 4 are people, so examinations; a folder with no parent is a year, and any
    // other folder is a month.
    const bool exam = m_model->iconOf(s) < 4;
    const bool year = !exam && m_model->parentOf(s) == -1;
    const QList<QAction *> actions = m_menu->actions();
    // Entries: day, month, year count; separator; item, month, year delete.
    actions[0]->setVisible(exam);
    actions[1]->setVisible(!exam && !year);
    actions[2]->setVisible(year);
    actions[4]->setVisible(exam);
    actions[5]->setVisible(!exam && !year);
    actions[6]->setVisible(year);
    const int top = m_view->viewport()->mapToGlobal(QPoint(0, 0)).y();
    const QPoint global = m_view->viewport()->mapToGlobal(pos);
    // The menu's top is snapped to a 30-pixel band of the viewport plus 22: a right click 75
    // pixels down opens it at 60 + 22 = 82.
    m_menu->popup(QPoint(global.x(), top + 30 * ((global.y() - top) / 30) + 22));
}

void RecordPage::countSelected()
{
    const int s = selectedItem();
    if (s < 0)
        return;
    ExamStore &db = m_ws.examDatabase();
    const QString text = m_model->textOf(s);
    const int icon = m_model->iconOf(s);
    if (icon < 4) {
        // The day is the item name up to its first — with the — kept, and only siblings under the
        // same parent are counted.
        const QString day = text.section(QStringLiteral("—"), 0, 0) + QStringLiteral("—");
        const int count = db.count({{ExamField::ParentIndex, FieldTerm::Op::Eq, m_model->parentOf(s)},
                                    {ExamField::ItemName, FieldTerm::Op::StartsWith, day}});
        m_prompt.message(PromptTitle, QStringLiteral("此日人数为：") + QString::number(count));
    } else if (m_model->parentOf(s) >= 0) {
        // A month's count is the number of positions after the month up to subtreeEnd.
        m_prompt.message(PromptTitle, QStringLiteral("此月人数为：") + QString::number(db.subtreeEnd(s) - s));
    } else {
        const int months = db.count({{ExamField::ParentIndex, FieldTerm::Op::Eq, s}});
        // The year's months are subtracted from its subtree: a year whose subtree ends 10 places
        // after it and has 2 months counts 8.
        m_prompt.message(PromptTitle, QStringLiteral("此年人数为：") + QString::number(db.subtreeEnd(s) - s - months));
    }
}

void RecordPage::deleteSelected()
{
    const int s = selectedItem();
    if (s < 0)
        return;
    const int icon = m_model->iconOf(s);
    const int p = m_model->parentOf(s);
    // A filed examination is a medical record: none goes without a 是, and
    // 否 is what a hurried Enter gives.
    QString question;
    if (icon < 4)
        question = QStringLiteral("确定删除 ") + m_model->textOf(s) + QStringLiteral(" 的检查记录？");
    else if (p >= 0)
        question = QStringLiteral("此操作将会删除此月全部记录，请问是否继续？");
    else
        question = QStringLiteral("此操作将会删除此年全部记录，请问是否继续？");
    // The question is asked with true as its last argument, as the comment above requires for the
    // 否 default.
    if (!m_prompt.question(QStringLiteral("询问"), question, UserPrompt::Icon::None, true))
        return;
    // The record numbers move under the delete; the page shows what is
    // selected afterwards, or nothing.
    forgetLoaded();
    noteChangeAuthor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExamStore &db = m_ws.examDatabase();
    // The count before the delete shows whether only this subtree went.
    const int before = db.recordCount();
    const int e = db.deleteSubtree(s);
    if (e >= 0) {
        // Other rooms' work that the delete brought in first, or a node
        // that moved under it, calls for the tree to be read anew.
        if (before == m_model->count() && db.recordCount() == before - (e - s + 1))
            m_model->removeSubtree(s, e);
        else
            rebuildKeepingView();
        const int n = db.recordNumberOfIndex(s);
        // After the delete, position s holds whatever followed. A sibling under the same parent is
        // selected there; otherwise the item just before the deleted one is selected.
        const int next = n > 0 && db.field(n, ExamField::ParentIndex).toInt() == p ? s : s - 1;
        if (next >= 0 && next < m_model->count()) {
            selectItem(next);
            loadItem(next);
        } else {
            emptyPage();
        }
    }
    // The cursor is restored even when deleteSubtree gave a negative result.
    QApplication::restoreOverrideCursor();
}

QStringList RecordPage::pathOf(int itemIndex) const
{
    // Each step: the name and how many earlier siblings bear it (months of
    // one year may repeat when examinations were filed out of date order).
    QStringList path;
    // An index outside the tree, such as -1 for no selection, gives an empty path.
    for (int i = itemIndex; i >= 0 && i < m_model->count(); i = m_model->parentOf(i)) {
        const QModelIndex at = m_model->indexOfItem(i);
        const QString name = m_model->textOf(i);
        int earlier = 0;
        for (int row = 0; row < at.row(); ++row) {
            if (m_model->textOf(m_model->itemIndexOf(m_model->index(row, 0, at.parent()))) == name)
                ++earlier;
        }
        // Character 0x1F separates the name from the count: "Y\x1F1" is the second sibling named
        // Y. indexOfPath splits each step on it.
        path.prepend(name + QChar(0x1F) + QString::number(earlier));
    }
    return path;
}

QModelIndex RecordPage::indexOfPath(const QStringList &path) const
{
    QModelIndex parent;
    for (const QString &step : path) {
        const QString name = step.section(QChar(0x1F), 0, 0);
        int earlier = step.section(QChar(0x1F), 1).toInt();
        QModelIndex found;
        if (m_model->canFetchMore(parent))
            m_model->fetchMore(parent); // a month not read yet
        for (int row = 0, rows = m_model->rowCount(parent); row < rows; ++row) {
            const QModelIndex i = m_model->index(row, 0, parent);
            // earlier counts down on each sibling with that name, so the n-th one is taken.
            if (m_model->textOf(m_model->itemIndexOf(i)) == name && earlier-- == 0) {
                found = i;
                break;
            }
        }
        // A step that is not found fails the whole path with an invalid index.
        if (!found.isValid())
            return {};
        parent = found;
    }
    return parent;
}

void RecordPage::rebuildKeepingView()
{
    // Paths survive the rebuild while item indexes do not: they shift when other rooms file or
    // delete.
    const QStringList selected = pathOf(selectedItem());
    // Only years and months hold children: the expanded ones are among them.
    QList<QStringList> expanded;
    // Only two levels are walked, the top-level rows and their children.
    for (int y = 0; y < m_model->rowCount(); ++y) {
        const QModelIndex year = m_model->index(y, 0);
        if (!m_view->isExpanded(year))
            continue;
        expanded << pathOf(m_model->itemIndexOf(year));
        for (int m = 0; m < m_model->rowCount(year); ++m) {
            const QModelIndex month = m_model->index(m, 0, year);
            if (m_view->isExpanded(month))
                expanded << pathOf(m_model->itemIndexOf(month));
        }
    }
    const int scroll = m_view->verticalScrollBar()->value();
    build();
    // Restoring the view is not the user expanding: nothing is written.
    m_building = true;
    for (const QStringList &path : std::as_const(expanded)) {
        const QModelIndex i = indexOfPath(path);
        if (i.isValid())
            m_view->expand(i);
    }
    // The examination shown is found by what tells it apart, the selection
    // of a folder by its names.
    const int n = m_loadedRecord > 0 ? locateLoaded() : 0;
    // An examination still in the store is selected through its record number, with item index n −
    // 1 as in followOtherRooms; otherwise the old selection's path is used.
    const QModelIndex select = n > 0 ? m_model->readItem(n - 1) : indexOfPath(selected);
    if (select.isValid())
        m_view->selectionModel()->setCurrentIndex(select, QItemSelectionModel::ClearAndSelect);
    // The scroll position is restored last, after the expansions changed the tree's height.
    m_view->verticalScrollBar()->setValue(scroll);
    m_building = false;
}

void RecordPage::followOtherRooms()
{
    // Only a logged-in session on the department database follows other rooms.
    if (!m_ws.loggedIn() || !m_ws.usesDepartmentDatabase())
        return;
    const int wasShown = m_loadedRecord;
    rebuildKeepingView();
    // The results point at records by position: found again after the
    // others' deletes and filings moved them.
    m_search->followStore();
    if (wasShown <= 0)
        return;
    const int n = locateLoaded();
    if (n <= 0) {
        // Deleted in another room. Edits under way stay on the page; saving
        // them says the examination is gone.
        if (!m_editing)
            emptyPage();
        return;
    }
    // The examination may have moved, so its new number replaces the old one.
    m_loadedRecord = n;
    m_ws.setLoadedExamination({n, m_loadedItemNumber, m_loadedText, {}});
    if (m_editing)
        return; // the save compares with what was shown, and asks
    const auto r = m_ws.examDatabase().record(n);
    if (!r)
        return;
    ExamRecord stored = *r;
    stored.picture.clear();
    // The page is reloaded only when another room changed a shown field or renamed the
    // examination; reloading takes the store's values as the new baseline.
    if (!changedSinceLoaded(stored).isEmpty() || r->itemName != m_loadedText)
        loadItem(n - 1);
}
