#pragma once

#include "BlankFiller.h"
#include "ReceivedMeasurement.h"

#include <QList>
#include <QSet>

// The measurements received for the open examination, as the list beside
// the findings shows them: each with the blank it fills and its number in
// the text's unit, or why it is not used. Of several values of one entry
// (for one fetus and side) the one the machine chose is used, else its mean,
// else the user picks one; equal values need no choice.
class MeasurementSet
{
public:
    enum class State {
        Ready,        // fills its blank
        Used,         // has filled a blank
        UnknownCode,  // no blank for this entry
        UnknownUnit,  // a unit the text's cannot be made from
        Superseded,   // another value of its entry is used
        NeedsChoice,  // one of several values; the user picks
    };

    struct Row
    {
        ReceivedMeasurement measurement;
        State state = State::UnknownCode;
        QString label;   // the blank's label, empty for an unknown code
        QString number;  // in the text's unit, as the text writes it
        QString unit;    // the text's unit
    };

    void add(const ReceivedMeasurements &measurements);
    void clear();
    bool isEmpty() const { return m_rows.isEmpty(); }

    const QList<Row> &rows() const { return m_rows; }
    // The user takes this row among values that need a choice.
    void choose(int row);
    // The values the text can take now (Ready and Used rows).
    QList<BlankFiller::Value> values() const;
    void markUsed(const QList<int> &rows);
    // Forgets that rows were used (the fill was undone).
    void unmarkUsed(const QList<int> &rows);

    static QString stateText(State state);

private:
    void resolve();

    QList<Row> m_rows;
    QSet<int> m_picked;
    QSet<int> m_used;
};
