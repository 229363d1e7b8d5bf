/*
 * Drives the window's hint labels from the pointer: an application-wide event filter sees each
 * mouse move over the window, climbs from the widget under the pointer to the nearest ancestor
 * HintTexts has a Rule for, and applies that rule. textFor turns a rule into text and says whether
 * it writes at all; apply adds each action's side effects, such as showing or hiding the template
 * button and clearing the template line, then writes the line and the control's tooltip.
 * applyToolTips runs the same textFor over every child to set tooltips before any pointer move.
 * The filter is removed in the destructor.
 */
#include "HintLine.h"

#include "Controls.h"
#include "Workstation.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>

using HintTexts::Action;
using HintTexts::Line;
using HintTexts::Rule;

HintLine::HintLine(QWidget *window, Controls &controls, Workstation &workstation, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_c(controls)
    , m_ws(workstation)
    , m_main(controls.must<QLabel>(QStringLiteral("提示透明标签")))
    , m_template(controls.maybe<QLabel>(QStringLiteral("模板夹提示透明标签")))
    , m_templateButton(controls.must<QWidget>(QStringLiteral("个人模板按钮")))
{
    // Transparent to mouse events, so moves and clicks go to whatever lies under the labels
    // instead of to the labels.
    for (QLabel *label : {m_main, m_template}) {
        if (label)
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A filter on the application object sees events for every object, so each move is seen before
    // the widget gets it.
    qApp->installEventFilter(this);
}

HintLine::~HintLine()
{
    qApp->removeEventFilter(this);
}

void HintLine::show(const QString &text)
{
    write(Line::Main, text);
}

void HintLine::showTemplate(const QString &text)
{
    write(Line::Template, text);
}

void HintLine::write(Line line, const QString &text)
{
    QLabel *label = line == Line::Main ? m_main : m_template;
    // A missing label or an unchanged text does nothing, so written is emitted only when the text
    // really changes.
    if (!label || label->text() == text)
        return;
    label->setText(text);
    emit written(line, text);
}

bool HintLine::onDemand() const
{
    // Only the setting value 默认 counts as on-demand mode.
    return m_ws.settings().templateButton == QStringLiteral("默认");
}

void HintLine::showTemplateButton(bool shown)
{
    m_templateButton->setVisible(shown);
}

QWidget *HintLine::twin(QWidget *control, const QString &baseName) const
{
    // The same layout's control: its name starts with the control's own prefix.
    const QString full = control->objectName().left(1) + baseName;
    return m_window->findChild<QWidget *>(full);
}

QString HintLine::textFor(QWidget *control, const Rule &rule, bool *writes) const
{
    *writes = true;
    switch (rule.action) {
    case Action::Show:
        return rule.text;
    case Action::PrintButton:
        return HintTexts::printButton(m_ws.settings().a4Paper);
    case Action::AddressCaption: {
        auto *label = qobject_cast<QLabel *>(twin(control, QStringLiteral("地址标签")));
        return HintTexts::addressCaption(label ? label->text() : QString());
    }
    case Action::SearchScope: {
        auto *label = qobject_cast<QLabel *>(twin(control, QStringLiteral("关键字标签")));
        const QString text = HintTexts::searchScope(control->objectName(), label ? label->text() : QString());
        *writes = !text.isEmpty();
        return text;
    }
    case Action::TemplateMode: {
        auto *box = m_window->findChild<QCheckBox *>(rule.modeBox);
        // A missing mode box counts as partially checked, so nothing is written.
        const Qt::CheckState state = box ? box->checkState() : Qt::PartiallyChecked;
        *writes = state != Qt::PartiallyChecked;
        // Checked gives rule.text and unchecked gives rule.callText; partially checked gives an
        // empty text that is not written.
        return state == Qt::Checked ? rule.text : state == Qt::Unchecked ? rule.callText : QString();
    }
    case Action::FindingsLabel:
        return HintTexts::findingsLabelClears();
    case Action::Clear:
    // These write an empty text, clearing the line; apply adds the tab actions' own effects.
    case Action::MainTabs:
    case Action::TemplateTabs:
        return QString();
    case Action::Own:
        break;
    }
    *writes = false;
    return QString();
}

void HintLine::setTip(QWidget *control, const QString &text)
{
    // An empty text never clears a tooltip, and an equal one is not set again.
    if (!text.isEmpty() && control->toolTip() != text)
        control->setToolTip(text);
}

void HintLine::applyToolTips()
{
    const QList<QWidget *> all = m_window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        // Only controls whose object name has a rule get a tooltip.
        const Rule *rule = HintTexts::ruleFor(w->objectName());
        if (!rule)
            continue;
        bool writes = false;
        const QString text = textFor(w, *rule, &writes);
        if (writes)
            setTip(w, text);
    }
}

void HintLine::pointerMoved(QWidget *w, QPoint pos)
{
    // The nearest named control with a hint speaks for the pointer: a combo
    // box for its edit field, a tab control for the blank parts of its pages.
    for (QWidget *c = w; c && c != m_window; c = c->parentWidget()) {
        const Rule *rule = HintTexts::ruleFor(c->objectName());
        if (rule) {
            apply(c, *rule, c == w ? pos : w->mapTo(c, pos));
            return;
        }
    }
}

void HintLine::apply(QWidget *control, const Rule &rule, QPoint pos)
{
    bool writes = false;
    // For FindingsLabel this text is replaced below, while writes from textFor stays true.
    QString text = textFor(control, rule, &writes);
    switch (rule.action) {
    case Action::FindingsLabel: {
        // The threshold is a place in the design, wherever the label is drawn.
        const int x = m_c.scaler().toDesign(control, pos).x();
        // The hint depends on on-demand mode, the layout and the designed x, and may show or hide
        // the template button.
        const HintTexts::FindingsHint hint = HintTexts::findingsLabel(onDemand(), m_c.small(), x);
        if (hint.showButton)
            showTemplateButton(*hint.showButton);
        text = hint.text;
        break;
    }
    case Action::MainTabs:
        // Showing the diagnosis page clears the template line and, in on-demand mode, hides the
        // template button.
        if (auto *tabs = qobject_cast<QTabWidget *>(control);
            tabs && tabs->currentWidget() && tabs->currentWidget()->objectName().endsWith(QStringLiteral("诊断页"))) {
            showTemplate(QString());
            if (onDemand())
                showTemplateButton(false);
        }
        break;
    case Action::TemplateTabs:
        if (auto *tabs = qobject_cast<QTabWidget *>(control);
            tabs && tabs->tabText(tabs->currentIndex()) == QStringLiteral("个人模板"))
            showTemplate(QString());
        break;
    default:
        break;
    }
    // Done whether or not the rule writes a text.
    if (rule.hidesTemplateButton && onDemand())
        showTemplateButton(false);
    if (!writes)
        return;
    write(rule.line, text);
    // The findings label's tooltip is always the clearing text, not the position-dependent text
    // written to the line.
    if (rule.action != Action::FindingsLabel)
        setTip(control, text);
    else
        setTip(control, HintTexts::findingsLabelClears());
}

bool HintLine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseMove)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Only widgets of this window count; other windows and non-widget objects pass through
    // untouched.
    if (!w || w->window() != m_window)
        return false;
    // A move a child did not take climbs to its parents as a new event with
    // the same time and place: the first, deepest receiver is the one.
    auto *move = static_cast<QMouseEvent *>(event);
    // The same timestamp and global position mean a propagated copy of a move that was already
    // handled.
    if (move->timestamp() == m_lastTimestamp && move->globalPosition() == m_lastGlobal)
        return false;
    m_lastTimestamp = move->timestamp();
    m_lastGlobal = move->globalPosition();
    pointerMoved(w, move->position().toPoint());
    // The event is never consumed, so every widget still receives its moves.
    return false;
}
