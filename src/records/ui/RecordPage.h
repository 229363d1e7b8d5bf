#pragma once

#include "ExamSchema.h"
#include "RecordFiler.h"

#include <QMap>
#include <QObject>

class CanvasWidget;
class Controls;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class RecordSearchPanel;
class RecordTreeModel;
class SpreadsheetExportPanel;
class UserPrompt;
class Workstation;

// The "记录" page: the record tree, the filed examination it shows, and the
// tree's counts and deletes.
class RecordPage : public QObject
{
    Q_OBJECT
public:
    RecordPage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent = nullptr);

    RecordTreeModel &model() { return *m_model; }
    QTreeView *view() const { return m_view; }

    void build();
    void clear();
    // Shows the examination at that index, or empties the page for a folder node.
    void loadItem(int itemIndex);
    // A search result: selects the item, expands it and loads it.
    void openItem(int itemIndex);
    // A line of the tree after the years: an examination waiting in the
    // room's outbox is shown read-only, to be printed and exported as a
    // filed one; any other line empties the page.
    void loadExtraRow(int row);

    RecordSearchPanel &searchPanel() { return *m_search; }
    SpreadsheetExportPanel &exportPanel() { return *m_export; }
    // A filing appended these items: show them, select and load the examination.
    void appendFiled(const FilingOutcome &outcome);

    // The examination shown (record number, 0 for none: an emptied page
    // shows none).
    int loadedRecord() const { return m_loadedRecord; }
    QString loadedText() const { return m_loadedText; }

    // The tree menu's commands on the selected item.
    void countSelected();
    void deleteSelected();

    // Changing a filed examination: its fields are read-only until 修改记录;
    // 保存修改 writes the changed fields of that record in one transaction.
    void startEditing();
    bool editing() const { return m_editing; }
    bool hasUnsavedEdits() const;
    // Saves the edits (asking first when ask is set); false when nothing was
    // saved although there were edits.
    bool saveEdits(bool ask = true);
    // Before the page is printed or exported: unsaved edits are offered for
    // saving. False when saving was wanted but failed.
    bool settleEditsForReport();

    // Other rooms filed, edited or deleted: the tree is read anew, keeping
    // what this room selected and expanded, and the examination shown.
    void followOtherRooms();

    // "修改历史": the department's trace of the examination shown, in a
    // read-only window. The room's own pair keeps none: the button is
    // shown only with the department's database.
    void showHistory();
    // "导入本机数据库": a room's local pair copied into the department's
    // database, with its progress and a summary at the end.
    void importLocalPair();
    // Imports the pair at path (the file asked for by importLocalPair).
    void importLocalPairFrom(const QString &path);

private:
    // The tree built anew from the store, the selection and the expanded
    // nodes kept by their names (positions move under others' deletes).
    void rebuildKeepingView();
    QStringList pathOf(int itemIndex) const;
    QModelIndex indexOfPath(const QStringList &path) const;
    // The record number of the examination shown, 0 when it is gone.
    int locateLoaded() const;
    // The fields another room changed since the examination was shown, as
    // "field：value" lines of the stored version.
    QStringList changedSinceLoaded(const ExamRecord &stored) const;
    void onExpanded(const QModelIndex &index, bool expanded);
    void onContextMenu(const QPoint &pos);
    int selectedItem() const;
    void selectItem(int itemIndex);
    void emptyPage();
    // Fills the page's boxes and picture with an examination's fields.
    void showRecord(const ExamRecord &r);
    void setAddressCaption(const QString &caption);
    void forgetLoaded();
    void setEditing(bool on);
    // The department's buttons, shown only while its database is open.
    void showDepartmentButtons();
    // Who the department's trace names for the next change: this room and
    // the examining doctor chosen on its 诊断 page.
    void noteChangeAuthor();
    // The texts of the editable boxes, by field name.
    QMap<QString, QString> shownTexts() const;
    void resolveControls();

    // The page's controls, looked up once when it is built.
    struct Shown
    {
        QLineEdit *name, *sex, *age, *address, *department, *referringDoctor, *examiningDoctor;
        QPlainTextEdit *findings, *conclusion, *note;
        QLabel *ageUnit, *addressCaption, *departmentCaption;
        QDateTimeEdit *date;
        CanvasWidget *canvas;
        QPushButton *editButton, *saveButton, *historyButton, *importButton;
        // The 诊断 page's examining doctor, named in the department's trace.
        QComboBox *formExaminer;
        // The boxes 修改记录 opens, by the field each shows: a QLineEdit or a QPlainTextEdit.
        QMap<QString, QWidget *> editable;
    };

    Controls &m_c;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    RecordTreeModel *m_model;
    QTreeView *m_view;
    Shown m_shown{};
    QMenu *m_menu;
    RecordSearchPanel *m_search;
    SpreadsheetExportPanel *m_export;
    bool m_building = false;
    int m_loadedRecord = 0;
    int m_loadedItemNumber = 0;
    QString m_loadedText;
    bool m_editing = false;
    QMap<QString, QString> m_shownAtLoad;
    // The examination as read when it was shown: what a save checks the
    // stored one against, so no other room's edit is overwritten unseen.
    ExamRecord m_loadedValues;
};
