#include "RegionBars.h"

#include "CaptureSession.h"
#include "Controls.h"
#include "UserPrompt.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

const QString RegionCaption = QStringLiteral("采集区域");
const QString ConfirmCaption = QStringLiteral("确认设置");
const QString RegionHint = QStringLiteral("拖动蓝条可设置采集区域（即4根蓝条包围的区域），设置完毕点击<确认设置>按钮将蓝条隐藏。");

} // namespace

RegionBars::RegionBars(Controls &controls, CaptureSession &session, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_session(session)
    , m_prompt(prompt)
    , m_area(controls.must<QLabel>(QStringLiteral("视频标签")))
    , m_button(controls.must<QPushButton>(QStringLiteral("采集区域按钮")))
    // The bars share the video area's parent; the area's designed place in
    // it is the origin of their positions. The region lives in the designed
    // video area's pixels; on a larger window the bars are scaled with it.
    , m_drag(controls.designRect(m_area).topLeft())
{
    for (const QString &name : {QStringLiteral("左标签"), QStringLiteral("上标签"), QStringLiteral("右标签"), QStringLiteral("下标签")})
        m_bars << m_c.must<QLabel>(name);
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
    connect(m_button, &QPushButton::clicked, this, &RegionBars::toggle);
}

void RegionBars::place()
{
    using Bar = RegionBarDrag::Bar;
    const CaptureRegion &r = m_session.region();
    const QPoint o = m_c.designRect(m_area).topLeft();
    const int t = RegionBarDrag::Thickness;
    // The bars frame the region: their moving coordinate follows its edge.
    m_c.place(m_bars[0], QRect(m_drag.position(Bar::Left, r), o.y() + r.top - t, t, r.height + 2 * t));
    m_c.place(m_bars[1], QRect(o.x() + r.left - t, m_drag.position(Bar::Top, r), r.width + 2 * t, t));
    m_c.place(m_bars[2], QRect(m_drag.position(Bar::Right, r), o.y() + r.top - t, t, r.height + 2 * t));
    m_c.place(m_bars[3], QRect(o.x() + r.left - t, m_drag.position(Bar::Bottom, r), r.width + 2 * t, t));
}

void RegionBars::toggle()
{
    if (m_button->text() == RegionCaption) {
        if (!videoRunning || !videoRunning()) {
            m_prompt.message(QStringLiteral("提示："), QStringLiteral("显示视频后才能设置采集区域"), UserPrompt::Icon::Information);
            return;
        }
        m_button->setText(ConfirmCaption);
        place();
        for (QLabel *bar : m_bars) {
            bar->show();
            bar->raise();
        }
        emit hint(RegionHint);
    } else {
        m_button->setText(RegionCaption);
        for (QLabel *bar : m_bars)
            bar->hide();
        emit hint(QString());
    }
}

bool RegionBars::barEvent(QLabel *bar, QEvent *event)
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
        m_press = me->globalPosition().toPoint();
        m_drag.begin(order[m_bars.indexOf(bar)], m_session.region(), QPoint());
        // The grab stands in for a system-wide hook: the drag follows the
        // mouse wherever it goes until the button is released.
        bar->grabMouse();
        return true;
    case QEvent::MouseMove:
        if (!m_drag.active())
            return false;
        m_session.setRegion(m_drag.move(m_c.scaler().toDesignTravel(me->globalPosition().toPoint() - m_press)));
        place();
        return true;
    case QEvent::MouseButtonRelease: {
        if (me->button() != Qt::LeftButton || !m_drag.active())
            return false;
        bar->releaseMouse();
        m_session.commitRegion(m_drag.end());
        emit regionCommitted();
        return true;
    }
    default:
        return false;
    }
}

bool RegionBars::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *bar = qobject_cast<QLabel *>(watched); bar && m_bars.contains(bar))
        return barEvent(bar, event);
    return QObject::eventFilter(watched, event);
}
