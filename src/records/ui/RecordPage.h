#pragma once

#include "RecordFiler.h"

#include <QObject>

class Controls;
class QMenu;
class QTreeView;
class RecordTreeModel;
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
    // A filing appended these items: show them, select and load the examination.
    void appendFiled(const FilingOutcome &outcome);

    // The examination last loaded (record number, 0 for none).
    int loadedRecord() const { return m_loadedRecord; }
    QString loadedText() const { return m_loadedText; }

    // The tree menu's commands on the selected item.
    void countSelected();
    void deleteSelected();

private:
    void onExpanded(const QModelIndex &index, bool expanded);
    void onContextMenu(const QPoint &pos);
    int selectedItem() const;
    void selectItem(int itemIndex);
    void emptyPage();
    void setAddressCaption(const QString &caption);

    Controls &m_c;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    RecordTreeModel *m_model;
    QTreeView *m_view;
    QMenu *m_menu;
    bool m_building = false;
    int m_loadedRecord = 0;
    QString m_loadedText;
};
