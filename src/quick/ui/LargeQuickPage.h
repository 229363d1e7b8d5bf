#pragma once

#include "PlacedPage.h"

#include <functional>

class DiseasePopup;
class QuickPanel;
class QuickPanelControls;

// The large layout's page "快捷模板" of 大模板高级选择夹: the 34 boxes and the
// four buttons. Its pop-up frame 大疾病选择外形框 is a child of popupHost
// (the widget that holds 大模板高级选择夹, so the frame can lie over the
// boxes) and is placed from templateTabs' position in that host.
class LargeQuickPage : public PlacedPage
{
    Q_OBJECT

public:
    LargeQuickPage(QuickPanel &panel, QWidget *templateTabs, QWidget *popupHost, QWidget *parent = nullptr);

    void setColourReportMode(std::function<bool()> source);
    DiseasePopup *popup() const { return m_popup; }

public slots:
    // ClearQuickSelection for this layout: an open pop-up stays open.
    void clearQuickSelection();
    // The window's layout has been scaled: boxes, buttons and an open
    // pop-up follow the template tab control.
    void followLayout();

signals:
    void descriptionGenerated(const QString &text);  // append to 大超声所见编辑框
    void conclusionGenerated(const QString &text);   // append to 大超声提示编辑框
    void noteGenerated(const QString &text);         // replaces 大备注编辑框's text

private:
    DiseasePopup *m_popup;
    QuickPanelControls *m_controls;
};
