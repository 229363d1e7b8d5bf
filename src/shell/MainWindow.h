#pragma once

#include <QMainWindow>

class Workstation;

// The workstation's only top-level window.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(Workstation &workstation, QWidget *parent = nullptr);

private:
    Workstation &m_workstation;
};
