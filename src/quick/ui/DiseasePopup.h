#pragma once

#include <QFrame>

class QListWidget;
class QPushButton;

// The pop-up frame with an organ's disease check list and the buttons
// "清空所有项" and "确认并退出". prefix is "大" or "小".
class DiseasePopup : public QFrame
{
    Q_OBJECT

public:
    DiseasePopup(const QString &prefix, QWidget *parent);

    QListWidget *list() const { return m_list; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QListWidget *m_list;
    QPushButton *m_clear;
    QPushButton *m_confirm;
};
