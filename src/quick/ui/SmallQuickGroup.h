#pragma once

#include <QGroupBox>

#include <functional>

class DiseasePopup;
class QStackedWidget;
class QuickPanel;
class QuickPanelControls;

// The small layout's group box 快捷分组框 "快捷": the four buttons in a
// column and the panel's own two pages 小模板高级选择夹 with the
// 34 boxes and the page buttons 图形按钮1 / 图形按钮2. Its pop-up frame
// 小疾病选择外形框 is a child of the group box's parent, beside it.
class SmallQuickGroup : public QGroupBox
{
    Q_OBJECT

public:
    SmallQuickGroup(QuickPanel &panel, QWidget *parent);

    void setColourReportMode(std::function<bool()> source);
    DiseasePopup *popup() const { return m_popup; }
    QStackedWidget *tabs() const { return m_tabs; }

public slots:
    // ClearQuickSelection for this layout: the pop-up closes as well.
    void clearQuickSelection();

signals:
    void descriptionGenerated(const QString &text);  // append to 小超声所见编辑框
    void conclusionGenerated(const QString &text);   // append to 小超声提示编辑框
    void noteGenerated(const QString &text);         // replaces 小备注编辑框's text

private:
    void switchPage(int page);

    QuickPanel &m_panel;
    QStackedWidget *m_tabs;
    DiseasePopup *m_popup;
    QuickPanelControls *m_controls;
};
