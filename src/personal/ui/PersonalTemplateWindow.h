#pragma once

#include <QHash>
#include <QWidget>

class PersonalView;
class QLabel;
class QTabWidget;
class UserPrompt;
class Workstation;

// The separate non-modal window "个人模板": the hint label 提示标签 across the
// top and the tab control 窗高级选择夹 with the pages "个人模板" and "个人备注".
// It fills its trees the first time it becomes the active window; closing
// it ends it and all its state.
class PersonalTemplateWindow : public QWidget
{
    Q_OBJECT

public:
    PersonalTemplateWindow(Workstation &workstation, UserPrompt &prompt, QWidget *parent = nullptr);
    ~PersonalTemplateWindow() override;

    PersonalView &view() const { return *m_view; }
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    bool loaded() const { return m_loaded; }
    // Writes the hint label, only when the text changes.
    void showHint(const QString &text);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QString, QWidget *> m_controls;  // by name without the 窗 prefix
    QLabel *m_hint;
    QTabWidget *m_tabs;
    PersonalView *m_view;
    bool m_loaded = false;
};
