#pragma once

#include "PendingMove.h"

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class RenameDelegate;
class UserPrompt;

// What the template page and the note page of a view share: the tree with
// its right-click menu (rename, mark, move before / after, delete) and its
// placement, the in-place rename, the mark lost with the focus, the edit
// check box with its colours and the "调用" / "保存" button, the boxes a
// double click empties.
class PersonalPane : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        QTreeView *tree = nullptr;
        QCheckBox *editCheck = nullptr;
        QPushButton *confirm = nullptr;
        QPushButton *restore = nullptr;
        QList<QLabel *> labels;
        QList<QWidget *> boxes;  // a double click empties each
    };

    PersonalPane(Parts parts, const QString &menuName, UserPrompt &prompt, QObject *parent = nullptr);

    QTreeView *tree() const { return m_parts.tree; }
    QStandardItemModel *model() const { return m_model; }
    QMenu *treeMenu() const { return m_menu; }
    const PendingMove &pendingMove() const { return m_mark; }
    bool editing() const;

    // Where the tree's menu opens for a press at `mouse` (screen
    // coordinates): at the mouse's x, and below the 30-pixel row band of
    // the tree (whose top edge is at treeTop) that the mouse is in.
    static QPoint menuPlace(int treeTop, QPoint mouse);

    // Refills the tree from the file.
    virtual void loadTree() = 0;

protected:
    enum { PositionRole = Qt::UserRole + 1 };

    // Where an item stands in the tree: a top row (an organ, a note), or a
    // row under one (a disease) with its top row's name.
    struct ItemPath
    {
        QString top;
        QString child;
    };
    static ItemPath pathOf(const QModelIndex &index);

    virtual void selectItem(const QModelIndex &index) = 0;
    virtual void confirm() = 0;
    virtual void restore() = 0;
    // An in-place rename ended with text; the item was at renameOrigin().
    virtual void renameEdited(const QModelIndex &index, const QString &text) = 0;
    virtual void markItem(const QModelIndex &index) = 0;
    virtual void moveOnto(const QModelIndex &target, MovePlace place) = 0;
    virtual void removeItem(const QModelIndex &index) = 0;
    virtual void editModeChanged(bool) {}

    bool eventFilter(QObject *watched, QEvent *event) override;

    QModelIndex selected() const;
    // The item as it was named when the running rename started.
    const ItemPath &renameOrigin() const { return m_renameOrigin; }
    void select(const QModelIndex &index);
    void message(const QString &text);
    static QStandardItem *newItem(const QString &text, int position, bool folder);
    // Shows a stored text (CR LF lines) in a box, which keeps lines its own way.
    static void showStored(QPlainTextEdit *box, const QString &text);

    Parts m_parts;
    UserPrompt &m_prompt;
    QStandardItemModel *m_model;
    PendingMove m_mark;
    bool m_filling = false;  // expand and collapse leave the icons alone

private:
    void setEditMode(bool on);
    void openMenu(const QPoint &viewportPos);
    void startRename();

    RenameDelegate *m_delegate;
    QMenu *m_menu;
    QPersistentModelIndex m_renaming;
    ItemPath m_renameOrigin;
};
