#pragma once

#include "HintTexts.h"

#include <QObject>
#include <QPoint>

class Controls;
class QLabel;
class QWidget;
class Workstation;

// The hint line of the main window and, in the large layout, the second one
// over the personal template pages. Whenever the pointer moves over a named
// control the line shows what the control does (HintTexts); a neutral area
// empties it. The moves are seen by an application-wide event filter, so a
// control needs no mouse tracking and controls that pages add later take
// part as soon as they carry their names. Each hint is also the control's
// tooltip.
class HintLine : public QObject
{
    Q_OBJECT
public:
    HintLine(QWidget *window, Controls &controls, Workstation &workstation, QObject *parent = nullptr);
    ~HintLine() override;

    // ShowHint / ShowTemplateHint: the label is written only when its text
    // differs, so it does not flicker while the pointer moves.
    void show(const QString &text);
    void showTemplate(const QString &text);

    QLabel *mainLabel() const { return m_main; }
    QLabel *templateLabel() const { return m_template; }

    // Every named control with a hint gets it as its tooltip now; the hints
    // built from the current state are refreshed at each move.
    void applyToolTips();

    // What a pointer move at pos (in w's coordinates) does; the event filter
    // calls it for every move over the window.
    void pointerMoved(QWidget *w, QPoint pos);

signals:
    void written(HintTexts::Line line, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(QWidget *control, const HintTexts::Rule &rule, QPoint pos);
    // The hint a rule gives now; null when the rule writes nothing.
    QString textFor(QWidget *control, const HintTexts::Rule &rule, bool *writes) const;
    void write(HintTexts::Line line, const QString &text);
    void setTip(QWidget *control, const QString &text);
    bool onDemand() const;
    void showTemplateButton(bool shown);
    QWidget *twin(QWidget *control, const QString &baseName) const;

    QWidget *m_window;
    Controls &m_c;
    Workstation &m_ws;
    QLabel *m_main;
    // The large layout's second line; none in the small layout.
    QLabel *m_template;
    QWidget *m_templateButton;
    ulong m_lastTimestamp = 0;
    QPointF m_lastGlobal;
};
