/*
 * Builds the disease pop-up frame: a list and two buttons at fixed rectangles from
 * QuickPanelLayout, each object name carrying the layout's prefix. Only its size comes from
 * PopupFrame; its position, its showing and the buttons' connections are left to the caller.
 */
#include "DiseasePopup.h"

#include "QuickPanelLayout.h"

#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

DiseasePopup::DiseasePopup(const QString &prefix, QWidget *parent) : QFrame(parent)
{
    using namespace QuickPanelLayout;
    setObjectName(prefix + u"疾病选择外形框"_s);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(PopupFrame.size());

    m_list = new QListWidget(this);
    m_list->setObjectName(prefix + u"疾病选择列表框"_s);
    m_list->setGeometry(PopupList);

    m_clear = new QPushButton(u"清空所有项"_s, this);
    m_clear->setObjectName(prefix + u"清空所有项按钮"_s);
    m_clear->setGeometry(PopupClearButton);

    m_confirm = new QPushButton(u"确认并退出"_s, this);
    m_confirm->setObjectName(prefix + u"确认并退出按钮"_s);
    m_confirm->setGeometry(PopupConfirmButton);

    // The frame starts hidden.
    hide();
}
