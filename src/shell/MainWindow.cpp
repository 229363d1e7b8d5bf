#include "MainWindow.h"

#include "Workstation.h"

MainWindow::MainWindow(Workstation &workstation, QWidget *parent)
    : QMainWindow(parent)
    , m_workstation(workstation)
{
    setWindowTitle(QStringLiteral("晴川超声工作站 V4.3"));
    const bool small = workstation.layout() == Workstation::Layout::Small;
    setObjectName(small ? QStringLiteral("小主窗口") : QStringLiteral("大主窗口"));
    resize(small ? QSize(1002, 719) : QSize(1272, 962));
}
