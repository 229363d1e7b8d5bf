/*
 * Builds the modal progress window of a local-database import, and lets the import's batch loop
 * drive it. progress() moves the bar, runs the window's pending events so the stop button and the
 * close box can be used, and tells the loop whether to go on. The button and the close box both go
 * through requestStop.
 */
#include "LocalPairImportDialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

LocalPairImportDialog::LocalPairImportDialog(const QString &source, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("导入本机数据库窗口"));
    setWindowTitle(QStringLiteral("导入本机数据库"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *from = new QLabel(QStringLiteral("正在把本机数据库 %1 导入科室数据库……").arg(source), this);
    from->setWordWrap(true);
    layout->addWidget(from);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("导入进度条"));
    // A range of 0 to 0 makes the bar a busy indicator until the first progress() call brings a
    // total.
    m_bar->setRange(0, 0);
    layout->addWidget(m_bar);
    m_text = new QLabel(QStringLiteral("正在读取本机数据库……"), this);
    m_text->setObjectName(QStringLiteral("导入进度标签"));
    layout->addWidget(m_text);
    m_stop = new QPushButton(QStringLiteral("停止导入"), this);
    m_stop->setObjectName(QStringLiteral("停止导入按钮"));
    connect(m_stop, &QPushButton::clicked, this, &LocalPairImportDialog::requestStop);
    layout->addWidget(m_stop);
    resize(460, 150);
}

void LocalPairImportDialog::requestStop()
{
    m_stopRequested = true;
    // The button is disabled so the stop is asked only once, and its text says the batch under way
    // is finished first.
    m_stop->setEnabled(false);
    m_text->setText(QStringLiteral("正在停止（本批记录写完后停止）……"));
}

void LocalPairImportDialog::reject()
{
    requestStop();
}

bool LocalPairImportDialog::progress(int done, int total)
{
    // std::max(total, 1) keeps the range from becoming 0 to 0, which would turn the bar back into
    // a busy indicator when the pair holds no examinations.
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(done);
    // Once a stop was asked, the stopping text stays and is not overwritten by the count.
    if (!m_stopRequested)
        m_text->setText(QStringLiteral("已处理 %1 / %2 份检查记录").arg(done).arg(total));
    QApplication::processEvents();
    return !m_stopRequested;
}
