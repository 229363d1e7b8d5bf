#pragma once

#include "MeasurementSet.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class QLabel;

class QPushButton;
class QTreeWidget;

// The measurements the ultrasound machine sent, listed beside the findings:
// each with the blank it fills, its value in the text's unit and whether it
// was used. "填入测量值" writes every value into its blanks of the findings
// text as one step of the box's undo; the numbers it wrote stay marked in
// colour until the next edit, and undoing the step gives the blanks back.
class MeasurementPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MeasurementPanel(QWidget *parent = nullptr);

    // The findings box the values go into.
    void setFindings(QPlainTextEdit *findings);
    void addMeasurements(const ReceivedMeasurements &measurements);
    void clear();

    const MeasurementSet &set() const { return m_set; }
    // Fills the blanks that have a value; the number of numbers written.
    int fill();
    // The same after the quick-template panel wrote a text, when there are
    // values to write.
    int fillIfAny();
    QPlainTextEdit *findings() const { return m_findings; }
    // "撤销填入": the last fill's step of the box's undo, while nothing was typed since.
    bool undoFill();
    // The user takes this row of several values of one concept.
    void choose(int row);
    // Where the last fill's numbers stand in the findings (start, length),
    // empty once the text was edited.
    QList<QPair<int, int>> marked() const { return m_marked; }

signals:
    void hint(const QString &text);
    // The list was filled, emptied or its states changed.
    void changed();

private:
    void refresh();
    void findingsChanged();
    void showMarks();

    MeasurementSet m_set;
    QPointer<QPlainTextEdit> m_findings;
    QTreeWidget *m_list;
    QPushButton *m_fill;
    QPushButton *m_undo;
    QLabel *m_state;
    bool m_filling = false;
    QString m_beforeFill;
    QString m_afterFill;
    QList<int> m_lastRows;
    QList<QPair<int, int>> m_marked;
};
