/*
 * Implements what the template and note pages share: the constructor wires the tree to a
 * QStandardItemModel and a RenameDelegate, builds the right-click menu, connects the edit check
 * box and buttons, and hands each user action to a pure virtual of the subclass. m_mark holds the
 * item marked for moving and is dropped by most menu actions and by focus loss. m_renaming and
 * m_renameOrigin hold the item under rename and its path when the rename began. m_filling silences
 * selection and icon handlers while a subclass refills the tree. Virtual calls made inside this
 * constructor resolve to PersonalPane's own versions, as C++ requires.
 */
#include "PersonalPane.h"

#include "PersonalCaptions.h"
#include "PersonalIcons.h"
#include "RenameDelegate.h"
#include "UserPrompt.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

PersonalPane::PersonalPane(Parts parts, const QString &menuName, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_prompt(prompt)
    , m_model(new QStandardItemModel(this))
    , m_delegate(new RenameDelegate(this))
{
    QTreeView *tree = m_parts.tree;
    tree->setModel(m_model);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers, labels become editable only through startRename's explicit edit()
    // call.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setItemDelegate(m_delegate);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter on the tree catches FocusOut to drop the mark; the one on its viewport catches
    // right presses, which arrive at the viewport rather than the tree.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);

    // Parented to the tree, so Qt deletes the menu together with it.
    m_menu = new QMenu(menuName, tree);
    m_menu->setObjectName(menuName);
    connect(m_menu->addAction(QStringLiteral("重命名")), &QAction::triggered, this, &PersonalPane::startRename);
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("平移此项")), &QAction::triggered, this, [this] {
        // Any earlier mark is dropped first, so only what markItem records now can be moved.
        m_mark.clear();
        if (const QModelIndex i = selected(); i.isValid())
            markItem(i);
    });
    connect(m_menu->addAction(QStringLiteral("移动到此项前")), &QAction::triggered, this, [this] {
        // A move needs both a selected target and a non-empty mark; the mark is cleared afterwards
        // whether the move ran or not, so each mark serves one move.
        if (const QModelIndex i = selected(); i.isValid() && !m_mark.isEmpty())
            moveOnto(i, MovePlace::Before);
        m_mark.clear();
    });
    connect(m_menu->addAction(QStringLiteral("移动到此项后")), &QAction::triggered, this, [this] {
        if (const QModelIndex i = selected(); i.isValid() && !m_mark.isEmpty())
            moveOnto(i, MovePlace::After);
        m_mark.clear();
    });
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("删除此项")), &QAction::triggered, this, [this] {
        // Delete also drops the mark before removing, so no move is left pointing at the removed
        // item.
        m_mark.clear();
        if (const QModelIndex i = selected(); i.isValid())
            removeItem(i);
    });

    connect(tree, &QTreeView::customContextMenuRequested, this, &PersonalPane::openMenu);
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // During a refill m_filling keeps selection changes from reaching the subclass's
        // selectItem.
        if (const QModelIndex i = selected(); i.isValid() && !m_filling)
            selectItem(i);
    });
    // Expanding swaps the item's icon to the open folder, and collapsing (below) back to the
    // closed one, except while m_filling is set.
    connect(tree, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (!m_filling)
            m_model->itemFromIndex(i)->setIcon(PersonalIcons::openFolder());
    });
    connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (!m_filling)
            m_model->itemFromIndex(i)->setIcon(PersonalIcons::closedFolder());
    });
    // The item's path is taken when the editor opens, before any text changes, and renameOrigin()
    // later gives it to renameEdited.
    connect(m_delegate, &RenameDelegate::started, this, [this](const QPersistentModelIndex &i) { m_renameOrigin = pathOf(i); });
    connect(m_delegate, &RenameDelegate::edited, this, [this](const QPersistentModelIndex &i, const QString &text) {
        // A persistent index turns invalid if the item was removed while its editor was open; the
        // edit is then dropped.
        if (i.isValid())
            renameEdited(i, text);
    });
    // Label editing is on only for the length of one rename.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        // itemFromIndex returns null for the invalid index left when no rename runs, so nothing is
        // changed then.
        if (QStandardItem *item = m_model->itemFromIndex(m_renaming))
            item->setEditable(false);
        m_renaming = QPersistentModelIndex();
    });

    connect(m_parts.editCheck, &QCheckBox::toggled, this, &PersonalPane::setEditMode);
    connect(m_parts.confirm, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_parts.restore, &QPushButton::clicked, this, [this] { restore(); });
    for (QWidget *box : std::as_const(m_parts.boxes)) {
        // A QPlainTextEdit receives its mouse events on its viewport, so the filter goes there; a
        // QLineEdit receives them itself.
        auto *area = qobject_cast<QAbstractScrollArea *>(box);
        (area ? area->viewport() : box)->installEventFilter(this);
    }
    // setChecked(false) emits toggled only when the box was checked, so setEditMode is called
    // directly to apply the read-mode colours and caption in every case.
    m_parts.editCheck->setChecked(false);
    setEditMode(false);
}

PersonalPane::ItemPath PersonalPane::pathOf(const QModelIndex &index)
{
    // Handles two levels: a row "b" under top row "a" yields {a, b}; the top row "a" itself yields
    // {a, empty}.
    if (index.parent().isValid())
        return {index.parent().data().toString(), index.data().toString()};
    return {index.data().toString(), QString()};
}

bool PersonalPane::editing() const
{
    return m_parts.editCheck->isChecked();
}

QPoint PersonalPane::menuPlace(int treeTop, QPoint mouse)
{
    // Example: treeTop 100, mouse y 167 gives 67 / 30 = 2 rows, so the menu opens at y 100 + 60 +
    // 25 = 185; a mouse above treeTop clamps to row 0, giving treeTop + 25.
    const int rows = std::max(0, mouse.y() - treeTop) / 30;
    return QPoint(mouse.x(), treeTop + rows * 30 + 25);
}

void PersonalPane::setEditMode(bool on)
{
    // Red marks edit mode on the check box and every label; read mode uses grey for the check box
    // and black for the labels.
    const QColor check = on ? QColor(255, 0, 0) : QColor(128, 128, 128);
    QPalette p = m_parts.editCheck->palette();
    p.setColor(QPalette::WindowText, check);
    p.setColor(QPalette::ButtonText, check);
    m_parts.editCheck->setPalette(p);
    for (QLabel *label : std::as_const(m_parts.labels)) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, on ? QColor(255, 0, 0) : QColor(0, 0, 0));
        label->setPalette(lp);
    }
    // Only the caption changes; the clicked signal still calls confirm() in both modes.
    m_parts.confirm->setText(on ? QStringLiteral("保存") : QStringLiteral("调用"));
    editModeChanged(on);
}

QModelIndex PersonalPane::selected() const
{
    const QModelIndexList rows = m_parts.tree->selectionModel()->selectedIndexes();
    // The selection is single, so at most one index is present; an empty selection yields an
    // invalid index.
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void PersonalPane::select(const QModelIndex &index)
{
    // ClearAndSelect moves the current index and replaces the selection, which fires
    // selectionChanged and so reaches selectItem unless m_filling is set.
    m_parts.tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_parts.tree->scrollTo(index);
}

void PersonalPane::message(const QString &text)
{
    m_prompt.message(PersonalCaptions::title(), text);
}

void PersonalPane::showStored(QPlainTextEdit *box, const QString &text)
{
    QString t = text;
    // Only CR LF pairs become LF, and a lone CR stays; for example "a\r\nb" shows as "a\nb".
    box->setPlainText(t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QStandardItem *PersonalPane::newItem(const QString &text, int position, bool folder)
{
    // Every item starts non-editable, and startRename lifts that for one item at a time;
    // PositionRole keeps the position the caller passes.
    auto *item = new QStandardItem(folder ? PersonalIcons::closedFolder() : PersonalIcons::leaf(), text);
    item->setEditable(false);
    item->setData(position, PositionRole);
    return item;
}

void PersonalPane::openMenu(const QPoint &viewportPos)
{
    QTreeView *tree = m_parts.tree;
    const QModelIndex index = tree->indexAt(viewportPos);
    // A request over empty space opens no menu.
    if (!index.isValid())
        return;
    if (selected() != index)
        select(index);
    const QPoint mouse = tree->viewport()->mapToGlobal(viewportPos);
    // The menu's y derives from the tree widget's top in screen coordinates, not the viewport's,
    // through menuPlace.
    m_menu->popup(menuPlace(tree->mapToGlobal(QPoint(0, 0)).y(), mouse));
}

void PersonalPane::startRename()
{
    m_mark.clear();
    const QModelIndex index = selected();
    if (!index.isValid())
        return;
    // Remembered so the closeEditor handler can make the item non-editable again.
    m_renaming = index;
    m_model->itemFromIndex(index)->setEditable(true);
    m_parts.tree->edit(index);
}

bool PersonalPane::eventFilter(QObject *watched, QEvent *event)
{
    QTreeView *tree = m_parts.tree;
    if (watched == tree && event->type() == QEvent::FocusOut) {
        // The tree's own menu takes the focus for a moment; anything else
        // drops the mark, so a move works only right after marking.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            m_mark.clear();
        // Returning false lets the tree handle its own focus loss as usual.
        return false;
    }
    if (watched == tree->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // A right press selects the item under it; on empty space it does nothing.
        const QModelIndex index = tree->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (index.isValid() && selected() != index)
            select(index);
        // Returning true swallows the right press, so the tree's own press handling never runs;
        // the menu comes from the separate context-menu request.
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QWidget *box : std::as_const(m_parts.boxes)) {
            auto *area = qobject_cast<QAbstractScrollArea *>(box);
            // Compares against the box, or against its viewport for scroll areas, matching where
            // the constructor installed the filter.
            if (watched != (area ? area->viewport() : box))
                continue;
            if (auto *line = qobject_cast<QLineEdit *>(box))
                line->clear();
            else if (auto *text = qobject_cast<QPlainTextEdit *>(box))
                text->clear();
            // The double click is consumed for a matched box, so the box itself never handles it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
