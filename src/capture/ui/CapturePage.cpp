#include "CapturePage.h"

#include "CanvasWidget.h"
#include "CaptureControlsTable.h"
#include "Controls.h"
#include "PictureFolder.h"
#include "PictureViewer.h"
#include "SourceChooser.h"
#include "UserPrompt.h"
#include "VideoView.h"
#include "Workstation.h"

#include <algorithm>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

const QString kFile = QStringLiteral("记录备案");
const QString kRegion = QStringLiteral("采集区域");
const QString kConfirm = QStringLiteral("确认设置");
const QString kStillHint = QStringLiteral("如果对所采集的图像位置不满意，可点击<采集区域>按钮重新设置。");
const QString kRegionHint = QStringLiteral("拖动蓝条可设置采集区域（即4根蓝条包围的区域），设置完毕点击<确认设置>按钮将蓝条隐藏。");
const QString kListHint = QStringLiteral("图片列表中的图片可以直接拖放到诊断图片框中。双击图片列表框中某图片，可展开查看该图片。");
const QString kPatientTitle = QStringLiteral("填写图片所属患者姓名");

template<class T>
T *must(const Controls &c, const char *name)
{
    T *w = c.get<T>(QString::fromUtf8(name));
    Q_ASSERT_X(w, "CapturePage", name);
    return w;
}

// The sizes that follow from the report canvas are those of the picture it
// holds, never of the canvas as the window happens to show it.
QSize reportCanvasSize(const Controls &c)
{
    const auto *canvas = c.get<CanvasWidget>(QStringLiteral("诊断画板"));
    return canvas ? canvas->imageSize() : QSize(592, 231);
}

} // namespace

CapturePage::CapturePage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_c((controls.addControls(CaptureControlsTable::controls()), controls))
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_session(workstation, reportCanvasSize(controls))
    , m_images(controls.small() ? 64 : 75)
    , m_barDrag(QPoint())
{
    m_group = must<QGroupBox>(m_c, "视频分组框");
    m_videoArea = must<QLabel>(m_c, "视频标签");
    m_canvas = must<CanvasWidget>(m_c, "诊断画板");
    m_composed = must<CanvasWidget>(m_c, "模拟诊断画板");
    m_half = must<CanvasWidget>(m_c, "合并图片画板");
    m_list = must<QListWidget>(m_c, "截图超级列表框");
    m_regionButton = must<QPushButton>(m_c, "采集区域按钮");
    m_cardRadio = must<QRadioButton>(m_c, "采集卡取图单选框");
    m_windowRadio = must<QRadioButton>(m_c, "视频框取图单选框");
    for (const char *name : {"左标签", "上标签", "右标签", "下标签"})
        m_bars << must<QLabel>(m_c, name);

    // The small layout's group is one row 30 pixels high: its caption stands
    // on the left, level with the buttons, inside a frame that encloses them.
    if (controls.small()) {
        m_group->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 0px; }"
            "QGroupBox::title { subcontrol-origin: border; subcontrol-position: left center; left: 8px; }"));
    }

    // The composed picture and its half are work canvases, never shown: they
    // keep the sizes the capture session gives them at any window size.
    m_composed->hide();
    m_half->hide();
    m_c.scaler().forget(m_composed);
    m_c.scaler().forget(m_half);

    // The bars share the video area's parent; the area's designed place in
    // it is the origin of their positions. The region lives in the designed
    // video area's pixels; on a larger window the bars are scaled with it.
    m_barDrag = RegionBarDrag(m_c.designRect(m_videoArea).topLeft());
    m_videoArea->installEventFilter(this);
    for (int i = 0; i < m_bars.size(); ++i) {
        QLabel *bar = m_bars.at(i);
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, QColor(0, 80, 255));
        bar->setPalette(pal);
        bar->setCursor(i % 2 == 0 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        bar->hide();
        bar->installEventFilter(this);
    }
    if (QWidget *background = m_c.widget(QStringLiteral("视频背景标签"))) {
        background->setAutoFillBackground(true);
        QPalette pal = background->palette();
        pal.setColor(QPalette::Window, QColor(60, 60, 60));
        background->setPalette(pal);
        background->stackUnder(m_videoArea);
    }
    for (const char *name : {"无法连接提示标签", "无法连接原因标签"}) {
        auto *label = must<QLabel>(m_c, name);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->hide();
    }
    must<QLabel>(m_c, "无法连接提示标签")->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));

    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(m_images.thumbnailSize(), m_images.thumbnailSize()));
    if (m_c.small()) {
        // The small layout's list is one thumbnail high: shown a little
        // smaller, each picture leaves room for its caption under it.
        QFont font = m_list->font();
        font.setPixelSize(10);
        m_list->setFont(font);
        const int room = m_list->height() - 2 * m_list->frameWidth() - QFontMetrics(font).height() - 11;
        const int side = std::clamp(room, 24, m_images.thumbnailSize());
        m_list->setIconSize(QSize(side, side));
    }
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWrapping(true);
    m_list->setSpacing(2);
    m_list->setDragEnabled(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->viewport()->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);

    m_canvas->setAcceptDrops(true);
    m_canvas->installEventFilter(this);

    choose = [this](const QString &title, const QStringList &items, int current) {
        return SourceChooser::choose(m_canvas->window(), title, items, current);
    };

    buildMenus();
    wireControls();
    setSource(createCaptureSource());
    const bool card = m_session.mode() == CaptureMode::Card;
    m_cardRadio->setChecked(card);
    m_windowRadio->setChecked(!card);
    m_cardAction->setChecked(card);
    m_windowAction->setChecked(!card);
    applySizes();
}

CapturePage::~CapturePage()
{
    if (m_source)
        m_source->stop();
    delete m_viewer;
}

void CapturePage::buildMenus()
{
    QWidget *window = m_canvas->window();
    m_modeMenu = new QMenu(window);
    m_modeMenu->setObjectName(QStringLiteral("采集方式右键"));
    m_cardAction = m_modeMenu->addAction(QStringLiteral("通过采集卡取图"), this, [this] { setCaptureMode(CaptureMode::Card); });
    m_windowAction = m_modeMenu->addAction(QStringLiteral("通过视频框取图"), this, [this] { setCaptureMode(CaptureMode::Window); });
    m_cardAction->setCheckable(true);
    m_windowAction->setCheckable(true);

    using Scope = CapturedImageList::Scope;
    m_listMenu = new QMenu(window);
    m_listMenu->setObjectName(QStringLiteral("图片列表右键"));
    m_listMenu->addAction(QStringLiteral("此图及之前图片移至患者文件夹"), this, [this] { askPatientAndMove(Scope::UpToCurrent); });
    m_listMenu->addAction(QStringLiteral("此图及之后图片移至患者文件夹"), this, [this] { askPatientAndMove(Scope::FromCurrent); });
    m_listMenu->addSeparator();
    m_listMenu->addAction(QStringLiteral("删此项不删文件"), this, [this] { m_images.remove(selectedItem(), false); });
    m_listMenu->addAction(QStringLiteral("删此项且删文件"), this, [this] { m_images.remove(selectedItem(), true); });
    m_listMenu->addAction(QStringLiteral("删此项及之前项不删文件"), this, [this] { m_images.removeUpTo(selectedItem(), false); });
    m_listMenu->addAction(QStringLiteral("删此项及之前项且删文件"), this, [this] { m_images.removeUpTo(selectedItem(), true); });

    m_canvasMenu = new QMenu(window);
    m_canvasMenu->setObjectName(QStringLiteral("诊断图片框右键"));
    m_canvasMenu->addAction(QStringLiteral("清空图片"), this, &CapturePage::clearReportPictureAndCanvases);
}

void CapturePage::wireControls()
{
    auto *startButton = must<QPushButton>(m_c, "启动视频按钮");
    connect(startButton, &QPushButton::clicked, this, &CapturePage::startVideo);
    startButton->installEventFilter(this);
    connect(must<QPushButton>(m_c, "视频设备按钮"), &QPushButton::clicked, this, &CapturePage::chooseDevice);
    connect(must<QPushButton>(m_c, "视频格式按钮"), &QPushButton::clicked, this, &CapturePage::chooseFormat);
    auto *stillButton = must<QPushButton>(m_c, "采集图像按钮");
    connect(stillButton, &QPushButton::clicked, this, &CapturePage::takeStill);
    stillButton->installEventFilter(this);
    connect(m_regionButton, &QPushButton::clicked, this, &CapturePage::toggleRegionSetting);

    auto modeChosen = [this](CaptureMode mode) {
        setCaptureMode(mode);
        if (QWidget *tabs = m_c.widget(QStringLiteral("主高级选择夹")))
            tabs->setFocus();
    };
    connect(m_cardRadio, &QRadioButton::clicked, this, [modeChosen] { modeChosen(CaptureMode::Card); });
    connect(m_windowRadio, &QRadioButton::clicked, this, [modeChosen] { modeChosen(CaptureMode::Window); });

    connect(must<QPushButton>(m_c, "患者文件夹按钮"), &QPushButton::clicked, this, [this] {
        if (m_images.count() > 0)
            askPatientAndMove(CapturedImageList::Scope::AllPictures);
    });
    connect(must<QPushButton>(m_c, "清空不删除按钮"), &QPushButton::clicked, this, [this] { m_images.clear(false); });
    connect(must<QPushButton>(m_c, "清空且删除按钮"), &QPushButton::clicked, this, [this] { m_images.clear(true); });
    connect(&m_images, &CapturedImageList::changed, this, &CapturePage::refreshList);
    connect(m_canvas, &CanvasWidget::rightPressed, this, [this](const QPoint &at) { m_canvasMenu->popup(at); });
}

void CapturePage::setSource(std::unique_ptr<CaptureSource> source)
{
    if (m_source)
        m_source->stop();
    m_source = std::move(source);
    // Only a preview that is on screen takes the frames; hidden behind
    // another page it catches up when it is shown.
    connect(m_source.get(), &CaptureSource::frameArrived, this, [this] {
        if (m_view && m_view->isVisible())
            m_view->setFrame(m_source->latestFrame());
    });
    // A device that goes away while running ends the video as "停止" does.
    connect(m_source.get(), &CaptureSource::lost, this, [this] {
        if (!m_running)
            return;
        m_running = false;
        m_group->setTitle(QStringLiteral("视频已停止"));
        for (const char *name : {"视频设备按钮", "视频格式按钮", "采集图像按钮", "采集区域按钮"})
            m_c.widget(QString::fromUtf8(name))->hide();
        emit videoStateChanged(false);
    });
}

void CapturePage::start()
{
    if (m_started)
        return;
    m_started = true;
    m_view = new VideoView(m_videoArea);
    m_view->setGeometry(m_videoArea->rect());
    m_view->show();
    startVideo();
}

void CapturePage::startVideo()
{
    m_running = m_view && m_source->start();
    m_group->setTitle(m_running ? QStringLiteral("视频") : QStringLiteral("视频未启动"));
    showVideoState();
    probeFrameSize();
    emit videoStateChanged(m_running);
}

void CapturePage::stopVideo()
{
    if (!m_running)
        return;
    m_source->stop();
    m_group->setTitle(QStringLiteral("视频已停止"));
    m_running = false;
    for (const char *name : {"视频设备按钮", "视频格式按钮", "采集图像按钮", "采集区域按钮"})
        m_c.widget(QString::fromUtf8(name))->hide();
    emit videoStateChanged(false);
}

void CapturePage::showVideoState()
{
    for (const char *name : {"无法连接提示标签", "无法连接原因标签"})
        m_c.widget(QString::fromUtf8(name))->setVisible(!m_running);
    m_videoArea->setVisible(m_running);
    for (const char *name : {"视频设备按钮", "视频格式按钮", "采集图像按钮", "采集区域按钮", "视频背景标签"})
        m_c.widget(QString::fromUtf8(name))->setVisible(m_running);
}

// Card mode sizes the frame canvas from the frame the device writes to the
// scratch bitmap; without one it takes whatever that file holds.
void CapturePage::probeFrameSize()
{
    const QString temp = m_ws.paths().tempBitmap;
    const bool card = m_session.mode() == CaptureMode::Card;
    if (card && m_running) {
        m_source->waitForFrame(m_source->latestFrame().isNull() ? 3000 : 500);
        const QImage frame = m_source->latestFrame();
        if (!frame.isNull())
            frame.save(temp, "BMP");
    }
    if (card && m_running)
        m_session.setFrameCanvas(QImageReader(temp).size());
    else
        m_session.setFrameCanvas(videoAreaSize());
    applySizes();
}

void CapturePage::applySizes()
{
    const DerivedSizes &s = m_session.sizes();
    m_composed->resizeCanvas(s.composed);
    m_half->resizeCanvas(s.halfCanvas);
    m_picture.setCanvasSizes(s.composed, s.halfCanvas);
    if (!m_picture.composed().isNull())
        m_composed->setImage(m_picture.composed());
}

void CapturePage::setCaptureMode(CaptureMode mode)
{
    m_session.setMode(mode);
    const bool card = mode == CaptureMode::Card;
    m_cardRadio->setChecked(card);
    m_windowRadio->setChecked(!card);
    m_cardAction->setChecked(card);
    m_windowAction->setChecked(!card);
    if (card) {
        const QString temp = m_ws.paths().tempBitmap;
        if (m_running) {
            m_source->waitForFrame(m_source->latestFrame().isNull() ? 3000 : 0);
            const QImage frame = m_source->latestFrame();
            if (!frame.isNull())
                frame.save(temp, "BMP");
        }
        m_session.setFrameCanvas(QImageReader(temp).size());
    } else {
        m_session.setFrameCanvas(videoAreaSize());
    }
    applySizes();
}

void CapturePage::chooseDevice()
{
    const QList<SourceChoice> sources = availableSources();
    QStringList items;
    int current = -1;
    const auto *synthetic = qobject_cast<SyntheticSource *>(m_source.get());
    const auto *camera = qobject_cast<CameraSource *>(m_source.get());
    for (int i = 0; i < sources.size(); ++i) {
        items << sources.at(i).description;
        const bool isSynthetic = sources.at(i).id.startsWith(QLatin1String("synthetic"));
        if ((synthetic && isSynthetic) || (camera && sources.at(i).id == QString::fromUtf8(camera->device().id())))
            current = i;
    }
    const int chosen = choose(QStringLiteral("视频设备"), items, current);
    if (chosen >= 0 && chosen != current) {
        QString id = sources.at(chosen).id;
        if (id.startsWith(QLatin1String("synthetic")) && synthetic)
            id = QStringLiteral("synthetic:%1x%2").arg(synthetic->resolution().width()).arg(synthetic->resolution().height());
        const bool wasRunning = m_running;
        setSource(createCaptureSource(id));
        if (wasRunning)
            startVideo();
    }
    if (m_cardRadio->isChecked())
        setCaptureMode(CaptureMode::Card);
}

void CapturePage::chooseFormat()
{
    const QList<CaptureSource::Format> formats = m_source->formats();
    QStringList items;
    for (const CaptureSource::Format &f : formats)
        items << f.text();
    const int current = m_source->currentFormat();
    const int chosen = choose(QStringLiteral("视频格式"), items, current);
    if (chosen >= 0 && chosen != current) {
        m_source->setFormat(chosen);
        m_source->waitForFrame(3000);
    }
    if (m_cardRadio->isChecked())
        setCaptureMode(CaptureMode::Card);
}

QImage CapturePage::frameForStill()
{
    if (m_session.mode() == CaptureMode::Window) {
        // A screen copy of the capture window at the video area's designed
        // size, showing the newest frame even if it was hidden until now: a
        // still is the same picture on a maximised window as on the fixed one.
        const QImage latest = m_source->latestFrame();
        if (!latest.isNull())
            m_view->setFrame(latest);
        QImage copy = m_view->grab().toImage();
        if (copy.size() != videoAreaSize())
            copy = copy.scaled(videoAreaSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return copy;
    }
    const QImage frame = m_source->latestFrame();
    const QString temp = m_ws.paths().tempBitmap;
    if (!frame.isNull() && frame.save(temp, "BMP"))
        return QImage(temp);
    return frame;
}

void CapturePage::takeStill()
{
    if (m_running && m_view) {
        const QString path = m_session.takeStill(frameForStill(), now());
        if (!path.isEmpty())
            m_images.add(path);
    }
    emit hint(kStillHint);
}

// --- capture region ---------------------------------------------------------

void CapturePage::placeBars()
{
    using Bar = RegionBarDrag::Bar;
    const CaptureRegion &r = m_session.region();
    const QPoint o = m_c.designRect(m_videoArea).topLeft();
    const int t = RegionBarDrag::Thickness;
    // The bars frame the region: their moving coordinate follows its edge.
    m_c.place(m_bars[0], QRect(m_barDrag.position(Bar::Left, r), o.y() + r.top - t, t, r.height + 2 * t));
    m_c.place(m_bars[1], QRect(o.x() + r.left - t, m_barDrag.position(Bar::Top, r), r.width + 2 * t, t));
    m_c.place(m_bars[2], QRect(m_barDrag.position(Bar::Right, r), o.y() + r.top - t, t, r.height + 2 * t));
    m_c.place(m_bars[3], QRect(o.x() + r.left - t, m_barDrag.position(Bar::Bottom, r), r.width + 2 * t, t));
}

void CapturePage::toggleRegionSetting()
{
    if (m_regionButton->text() == kRegion) {
        if (!m_running) {
            m_prompt.message(QStringLiteral("提示："), QStringLiteral("显示视频后才能设置采集区域"), UserPrompt::Icon::Information);
            return;
        }
        m_regionButton->setText(kConfirm);
        placeBars();
        for (QLabel *bar : m_bars) {
            bar->show();
            bar->raise();
        }
        emit hint(kRegionHint);
    } else {
        m_regionButton->setText(kRegion);
        for (QLabel *bar : m_bars)
            bar->hide();
        emit hint(QString());
    }
}

bool CapturePage::barEvent(QLabel *bar, QEvent *event)
{
    using Bar = RegionBarDrag::Bar;
    static const Bar order[] = {Bar::Left, Bar::Top, Bar::Right, Bar::Bottom};
    // Every event of the bar comes here (paint, enter, hover ...): only the
    // three mouse events are mouse events.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (me->button() != Qt::LeftButton)
            return false;
        // The mouse travels on screen; the drag counts in designed pixels.
        m_barPress = me->globalPosition().toPoint();
        m_barDrag.begin(order[m_bars.indexOf(bar)], m_session.region(), QPoint());
        // The grab stands in for a system-wide hook: the drag follows the
        // mouse wherever it goes until the button is released.
        bar->grabMouse();
        return true;
    case QEvent::MouseMove:
        if (!m_barDrag.active())
            return false;
        m_session.setRegion(m_barDrag.move(m_c.scaler().toDesignTravel(me->globalPosition().toPoint() - m_barPress)));
        placeBars();
        return true;
    case QEvent::MouseButtonRelease: {
        if (me->button() != Qt::LeftButton || !m_barDrag.active())
            return false;
        bar->releaseMouse();
        m_session.commitRegion(m_barDrag.end());
        applySizes();
        return true;
    }
    default:
        return false;
    }
}

// --- captured-image list ------------------------------------------------

void CapturePage::refreshList()
{
    m_list->clear();
    const QStringList &paths = m_images.paths();
    for (int i = 0; i < paths.size(); ++i)
        new QListWidgetItem(QIcon(QPixmap::fromImage(m_images.thumbnails().at(i))), PictureFolder::caption(paths.at(i)), m_list);
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    m_hovered = -1;
}

void CapturePage::setHovered(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    if (index >= 0)
        emit hint(kListHint);
}

int CapturePage::selectedItem() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

void CapturePage::endListDrag()
{
    m_dragArmed = false;
    m_dragging = false;
    m_dragPath.clear();
    m_list->viewport()->unsetCursor();
}

bool CapturePage::listEvent(QEvent *event)
{
    QWidget *viewport = m_list->viewport();
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (m_dragArmed) {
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
            m_dragArmed = m_hovered >= 0 && m_hovered < m_images.count();
            m_dragPath = m_dragArmed ? m_images.paths().at(m_hovered) : QString();
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            if (m_hovered >= 0) {
                m_listMenu->popup(me->globalPosition().toPoint());
                m_list->setFocus();
            }
            return false;
        }
        if (me->button() != Qt::LeftButton)
            return false;
        const QPoint global = me->globalPosition().toPoint();
        if (m_dragging && !viewport->rect().contains(viewport->mapFromGlobal(global))) {
            // Only a release over the report canvas counts as a drop.
            const QPoint local = m_canvas->mapFromGlobal(global);
            const QString path = m_dragPath;
            endListDrag();
            if (local.x() >= 0 && local.x() <= m_canvas->width() && local.y() >= 0 && local.y() <= m_canvas->height())
                dropPicture(path, local.x() > m_canvas->width() / 2, true);
            return false;
        }
        endListDrag();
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

void CapturePage::openViewer(const QString &path)
{
    if (!m_viewer)
        m_viewer = new PictureViewer;
    if (!m_viewer->isVisible())
        m_viewer->move(0, 0);
    m_viewer->load(path);
}

void CapturePage::askPatientAndMove(CapturedImageList::Scope scope)
{
    const int k = scope == CapturedImageList::Scope::AllPictures ? 0 : selectedItem();
    if (k < 0 || m_images.count() == 0)
        return;
    QString text;
    while (m_prompt.askText(kPatientTitle, QString(), &text)) {
        const QString folder = PictureFolder::patientFolderName(text);
        if (folder.isEmpty()) {
            m_prompt.message(QStringLiteral("提示"), QStringLiteral("患者姓名不能为空，请填写图片所属患者的姓名。"));
            text.clear();
            continue;
        }
        const QString base = PictureFolder::path(m_ws.paths().desktopDir);
        QDir().mkpath(base);
        m_images.moveToPatient(scope, k, base, folder);
        return;
    }
}

// --- report picture -------------------------------------------------------

void CapturePage::resetFilingCaption()
{
    auto *filing = m_c.get<QPushButton>(QStringLiteral("记录备案按钮"));
    if (filing && filing->text() != kFile)
        filing->setText(kFile);
}

void CapturePage::showReportPicture()
{
    const QImage &composed = m_picture.composed();
    if (composed.isNull()) {
        m_canvas->clear();
        m_composed->clear();
        return;
    }
    m_composed->setImage(composed);
    m_canvas->setImage(composed);
}

void CapturePage::dropPicture(const QString &path, bool rightHalf, bool fromList)
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    m_picture.drop(bytes, rightHalf);
    showReportPicture();
    if (fromList)
        resetFilingCaption();
}

void CapturePage::clearReportPicture(bool onlyEarlier)
{
    if (onlyEarlier)
        m_picture.clearEarlier();
    else
        m_picture.clear();
}

void CapturePage::clearReportPictureAndCanvases()
{
    m_picture.clear();
    m_canvas->clear();
    m_composed->clear();
    resetFilingCaption();
}

bool CapturePage::canvasEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *de = static_cast<QDragMoveEvent *>(event);
        if (de->mimeData()->hasUrls()) {
            de->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto *de = static_cast<QDropEvent *>(event);
        const bool right = de->position().x() > m_canvas->width() / 2;
        for (const QUrl &url : de->mimeData()->urls())
            if (url.isLocalFile())
                dropPicture(url.toLocalFile(), right, false);
        de->acceptProposedAction();
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        m_canvas->clear();
        m_composed->clear();
        resetFilingCaption();
        const int x = me->position().toPoint().x();
        const int middle = m_canvas->width() / 2;
        m_picture.removeOne(x == middle ? ReportPicture::Side::Middle
                            : x > middle ? ReportPicture::Side::Right : ReportPicture::Side::Left);
        showReportPicture();
        return false;
    }
    default:
        return false;
    }
}

QSize CapturePage::videoAreaSize() const
{
    const QRect design = m_c.designRect(m_videoArea);
    return design.isNull() ? m_videoArea->size() : design.size();
}

bool CapturePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_videoArea) {
        // The capture window fills the video area at any size.
        if (event->type() == QEvent::Resize && m_view)
            m_view->setGeometry(m_videoArea->rect());
        return false;
    }
    if (auto *bar = qobject_cast<QLabel *>(watched); bar && m_bars.contains(bar))
        return barEvent(bar, event);
    if (watched == m_list->viewport())
        return listEvent(event);
    if (watched == m_canvas)
        return canvasEvent(event);
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        if (watched == m_c.widget(QStringLiteral("启动视频按钮")))
            stopVideo();
        else if (watched == m_c.widget(QStringLiteral("采集图像按钮")))
            m_modeMenu->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    }
    return QObject::eventFilter(watched, event);
}
