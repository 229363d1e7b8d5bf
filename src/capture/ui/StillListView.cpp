/*
 * Shows the CapturedImageList as an icon grid and rebuilds it on every changed signal. Mouse
 * events on the list's viewport drive the hover hint, a drag onto the report canvas, the viewer on
 * a double click and the context menu. The filter never consumes an event, so the list keeps its
 * own selection behaviour. In a drag, a press arms it on the hovered row and remembers that row's
 * path. A move then shows the copy cursor, and a release over the canvas emits droppedOnCanvas.
 * Menu actions and the patient-folder button work through the image list, indexed by the selected
 * row.
 */
#include "StillListView.h"

#include "Controls.h"
#include "PictureFolder.h"
#include "PictureViewer.h"
#include "UserPrompt.h"
#include "Workstation.h"

#include <algorithm>

#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const QString ListHint = QStringLiteral("图片列表中的图片可以直接拖放到诊断图片框中。双击图片列表框中某图片，可展开查看该图片。");
const QString PatientTitle = QStringLiteral("填写图片所属患者姓名");

} // namespace

StillListView::StillListView(Controls &controls, CapturedImageList &images, QWidget *canvas, Workstation &workstation,
                             UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_images(images)
    , m_canvas(canvas)
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_list(controls.must<QListWidget>(QStringLiteral("截图超级列表框")))
{
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(m_images.thumbnailSize(), m_images.thumbnailSize()));
    if (controls.small()) {
        // The small layout's list is one thumbnail high: shown a little
        // smaller, each picture leaves room for its caption under it.
        QFont font = m_list->font();
        font.setPixelSize(10);
        m_list->setFont(font);
        // The room is the inner height less one caption line and 11 pixels. For example, a list
        // 100 high with a 1-pixel frame and a 13-pixel line gives 100 - 2 - 13 - 11 = 74, then
        // clamped to between 24 and the full thumbnail size.
        const int room = m_list->height() - 2 * m_list->frameWidth() - QFontMetrics(font).height() - 11;
        const int side = std::clamp(room, 24, m_images.thumbnailSize());
        m_list->setIconSize(QSize(side, side));
    }
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWrapping(true);
    m_list->setSpacing(2);
    // Qt's own drag is off; the drag to the canvas is done by the event filter below.
    m_list->setDragEnabled(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tracking on the viewport delivers moves with no button held, which the filter needs to keep
    // m_hovered current.
    m_list->setMouseTracking(true);
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);

    buildMenu();
    connect(controls.must<QPushButton>(QStringLiteral("患者文件夹按钮")), &QPushButton::clicked, this, [this] {
        // With no stills the button does nothing.
        if (m_images.count() > 0)
            askPatientAndMove(CapturedImageList::Scope::AllPictures);
    });
    connect(controls.must<QPushButton>(QStringLiteral("清空不删除按钮")), &QPushButton::clicked, this, [this] { m_images.clear(false); });
    connect(controls.must<QPushButton>(QStringLiteral("清空且删除按钮")), &QPushButton::clicked, this, [this] { m_images.clear(true); });
    connect(&m_images, &CapturedImageList::changed, this, &StillListView::refresh);
}

StillListView::~StillListView()
{
    delete m_viewer;
}

void StillListView::buildMenu()
{
    using Scope = CapturedImageList::Scope;
    // Parented to the canvas's top-level window, the menu is deleted with that window rather than
    // with this object.
    m_menu = new QMenu(m_canvas->window());
    m_menu->setObjectName(QStringLiteral("图片列表右键"));
    m_menu->addAction(QStringLiteral("此图及之前图片移至患者文件夹"), this, [this] { askPatientAndMove(Scope::UpToCurrent); });
    m_menu->addAction(QStringLiteral("此图及之后图片移至患者文件夹"), this, [this] { askPatientAndMove(Scope::FromCurrent); });
    m_menu->addSeparator();
    // These actions use the selected row when triggered, not m_hovered; selectedItem() gives -1
    // when nothing is selected.
    m_menu->addAction(QStringLiteral("删此项不删文件"), this, [this] { m_images.remove(selectedItem(), false); });
    m_menu->addAction(QStringLiteral("删此项且删文件"), this, [this] { m_images.remove(selectedItem(), true); });
    m_menu->addAction(QStringLiteral("删此项及之前项不删文件"), this, [this] { m_images.removeUpTo(selectedItem(), false); });
    m_menu->addAction(QStringLiteral("删此项及之前项且删文件"), this, [this] { m_images.removeUpTo(selectedItem(), true); });
}

void StillListView::refresh()
{
    m_list->clear();
    const QStringList &paths = m_images.paths();
    for (int i = 0; i < paths.size(); ++i)
        new QListWidgetItem(QIcon(QPixmap::fromImage(m_images.thumbnails().at(i))), PictureFolder::caption(paths.at(i)), m_list);
    // After a rebuild no row is current or selected, and hover is reset because old row numbers
    // may no longer match.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    m_hovered = -1;
}

void StillListView::setHovered(int index)
{
    // Staying on the same row emits the hint only once; moving to -1 updates the state but emits
    // nothing, so the last hint stays.
    if (index == m_hovered)
        return;
    m_hovered = index;
    if (index >= 0)
        emit hint(ListHint);
}

int StillListView::selectedItem() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // SingleSelection mode means at most one item is selected; the result is -1 when none is.
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

void StillListView::endDrag()
{
    m_dragArmed = false;
    m_dragging = false;
    m_dragPath.clear();
    m_list->viewport()->unsetCursor();
}

bool StillListView::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *viewport = m_list->viewport();
    if (watched != viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (m_dragArmed) {
            // Any move while armed starts the drag, with no distance threshold, and hover is
            // frozen so m_hovered stays on the dragged row.
            if (!m_dragging) {
                m_dragging = true;
                viewport->setCursor(Qt::DragCopyCursor);
            }
            return false;
        }
        const QModelIndex index = m_list->indexAt(me->position().toPoint());
        setHovered(index.isValid() ? index.row() : -1);
        return false;
    }
    case QEvent::Leave:
        if (!m_dragArmed)
            setHovered(-1);
        return false;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // A press needs a hovered row within the image count; a press on empty space disarms
            // the drag and clears any remembered path.
            m_dragArmed = m_hovered >= 0 && m_hovered < m_images.count();
            m_dragPath = m_dragArmed ? m_images.paths().at(m_hovered) : QString();
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            // The menu opens only over an item.
            if (m_hovered >= 0) {
                m_menu->popup(me->globalPosition().toPoint());
                m_list->setFocus();
            }
            return false;
        }
        if (me->button() != Qt::LeftButton)
            return false;
        const QPoint global = me->globalPosition().toPoint();
        // A release still inside the list is not a drop; it only ends the drag.
        if (m_dragging && !viewport->rect().contains(viewport->mapFromGlobal(global))) {
            // Only a release over the report canvas counts as a drop.
            const QPoint local = m_canvas->mapFromGlobal(global);
            // The path is copied first because endDrag clears m_dragPath.
            const QString path = m_dragPath;
            endDrag();
            // Edges count as inside. On a canvas 400 wide, x = 200 is the left half and x = 201 is
            // the right half.
            if (local.x() >= 0 && local.x() <= m_canvas->width() && local.y() >= 0 && local.y() <= m_canvas->height())
                emit droppedOnCanvas(path, local.x() > m_canvas->width() / 2);
            return false;
        }
        endDrag();
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && m_hovered >= 0 && m_hovered < m_images.count())
            openViewer(m_images.paths().at(m_hovered));
        return false;
    }
    default:
        return false;
    }
}

void StillListView::openViewer(const QString &path)
{
    // The viewer is made on first use and kept; it has no parent, so the destructor deletes it,
    // and the QPointer turns null if it is destroyed elsewhere.
    if (!m_viewer)
        m_viewer = new PictureViewer;
    // A hidden viewer reopens at the top-left; a visible one stays where it was moved.
    if (!m_viewer->isVisible())
        m_viewer->move(0, 0);
    m_viewer->load(path);
}

void StillListView::askPatientAndMove(CapturedImageList::Scope scope)
{
    // Moving all pictures starts at index 0; the other scopes need a selected row and return
    // without asking when none is selected.
    const int k = scope == CapturedImageList::Scope::AllPictures ? 0 : selectedItem();
    if (k < 0 || m_images.count() == 0)
        return;
    QString text;
    // This loops until a usable name or a cancel. If askText returns false, nothing is moved. A
    // name that yields an empty folder name shows the message and asks again with an empty field.
    while (m_prompt.askText(PatientTitle, QString(), &text)) {
        const QString folder = PictureFolder::patientFolderName(text);
        if (folder.isEmpty()) {
            m_prompt.message(QStringLiteral("提示"), QStringLiteral("患者姓名不能为空，请填写图片所属患者的姓名。"));
            text.clear();
            continue;
        }
        const QString base = PictureFolder::path(m_ws.paths().desktopDir);
        // mkpath creates the base folder and any missing parents before the move; the patient
        // folder name is passed on to moveToPatient.
        QDir().mkpath(base);
        m_images.moveToPatient(scope, k, base, folder);
        return;
    }
}
