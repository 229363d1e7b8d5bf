/*
 * Holds the unclaimed objects in m_unclaimed and mirrors them row for row in m_list, so one row
 * number indexes both. The buttons and a double-click act on the current row by emitting
 * claimRequested or discardRequested without changing the list; the receiver takes the row out
 * through removeUnclaimed. Status text and progress are set from outside.
 */
#include "ReceiveWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One line per object of name, time and kind: a 30-frame loop reads "动态图像 30 帧", an unknown name
// becomes "（姓名无法识别）", and an invalid time leaves its column empty.
QString lineFor(const ReceivedObject &o)
{
    const QString name = o.patientName.isEmpty() ? QStringLiteral("（姓名无法识别）") : o.patientName;
    const QString what = o.kind == ReceivedObject::Kind::Report
        ? QStringLiteral("测量报告")
        : (o.frames > 1 ? QStringLiteral("动态图像 %1 帧").arg(o.frames) : QStringLiteral("图像"));
    const QString time = o.time.isValid() ? o.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    return QStringLiteral("%1  %2  %3").arg(name, time, what);
}

} // namespace

ReceiveWindow::ReceiveWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("设备接收窗口"));
    setWindowTitle(QStringLiteral("设备接收"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("接收状态标签"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("接收进度条"));
    m_progress->setFormat(QStringLiteral("已显示 %v / %m"));
    m_progress->hide();
    layout->addWidget(m_progress);
    layout->addWidget(new QLabel(QStringLiteral("待认领（与当前检查不符的图像和测量报告）："), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("待认领列表"));
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    auto *claim = new QPushButton(QStringLiteral("归入当前检查"), this);
    claim->setObjectName(QStringLiteral("认领按钮"));
    auto *discard = new QPushButton(QStringLiteral("丢弃"), this);
    discard->setObjectName(QStringLiteral("丢弃按钮"));
    buttons->addWidget(claim);
    buttons->addWidget(discard);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(claim, &QPushButton::clicked, this, [this] { actOnSelection(true); });
    connect(discard, &QPushButton::clicked, this, [this] { actOnSelection(false); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { actOnSelection(true); });
    resize(460, 300);
}

void ReceiveWindow::setStatus(const QString &text)
{
    m_status->setText(text);
}

void ReceiveWindow::setProgress(int done, int total)
{
    // Example: total 0 gives maximum 1 and value 0, and the bar stays hidden because 0 < 0 is
    // false; it shows only while done is below total.
    m_progress->setMaximum(std::max(total, 1));
    m_progress->setValue(done);
    m_progress->setVisible(done < total);
}

void ReceiveWindow::addUnclaimed(const ReceivedObject &object)
{
    // A path already listed is ignored, so one object never appears twice.
    for (const ReceivedObject &o : std::as_const(m_unclaimed)) {
        if (o.path == object.path)
            return;
    }
    m_unclaimed.append(object);
    m_list->addItem(lineFor(object));
    // The first row becomes current when none is, so claiming works without clicking a row first.
    if (m_list->currentRow() < 0)
        m_list->setCurrentRow(0);
}

void ReceiveWindow::removeUnclaimed(const QString &path)
{
    for (int i = 0; i < m_unclaimed.size(); ++i) {
        if (m_unclaimed.at(i).path == path) {
            m_unclaimed.removeAt(i);
            // Both lists are appended and removed together, so the same index finds the item.
            delete m_list->takeItem(i);
            return;
        }
    }
}

void ReceiveWindow::actOnSelection(bool claim)
{
    const int row = m_list->currentRow();
    // Nothing happens with no current row or an empty list.
    if (row < 0 || row >= m_unclaimed.size())
        return;
    const ReceivedObject object = m_unclaimed.at(row);
    if (claim)
        emit claimRequested(object);
    else
        emit discardRequested(object);
}
