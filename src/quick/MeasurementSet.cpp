/*
 * Keeps the received measurements as rows in arrival order and re-runs resolve() after every
 * change. resolve() looks up each row's concept, converts and formats its number, groups rows by
 * label, fetus and side, and gives each row a state. The sets m_picked and m_used hold row
 * indices. Those indices stay valid because rows are only appended or all cleared together.
 * values() turns the Ready and Used rows into fill values, and markUsed/unmarkUsed record which
 * rows a fill consumed.
 */
#include "MeasurementSet.h"

#include "MeasurementTable.h"

#include <QHash>

#include <cmath>

namespace {

// Two values belong to the same group only when the label, fetus number and laterality all match.
// For example, "双顶径|1|" and "双顶径|2|" are different groups.
QString groupKey(const ReceivedMeasurement &m, const QString &label)
{
    return label + QLatin1Char('|') + QString::number(m.fetus) + QLatin1Char('|') + m.laterality;
}

} // namespace

void MeasurementSet::add(const ReceivedMeasurements &measurements)
{
    for (const ReceivedMeasurement &m : measurements) {
        Row row;
        row.measurement = m;
        m_rows.append(row);
    }
    // Re-resolves every row, not just the new ones, because a new value can join an existing group
    // and turn a Ready row into NeedsChoice.
    resolve();
}

void MeasurementSet::clear()
{
    m_rows.clear();
    m_picked.clear();
    m_used.clear();
}

void MeasurementSet::choose(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // A new pick replaces an earlier one of the same group.
    const Row &r = m_rows.at(row);
    const QString key = groupKey(r.measurement, r.label);
    // Compares by the label that resolve() stored on each row. Picked rows are removed in place so
    // that each group keeps at most one pick.
    for (auto it = m_picked.begin(); it != m_picked.end();) {
        if (groupKey(m_rows.at(*it).measurement, m_rows.at(*it).label) == key)
            it = m_picked.erase(it);
        else
            ++it;
    }
    m_picked.insert(row);
    resolve();
}

void MeasurementSet::resolve()
{
    QHash<QString, QList<int>> groups;
    QList<QString> order;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        const ReceivedMeasurement &m = row.measurement;
        // Only the first concept row supplies the displayed label and unit. A code that has two
        // wordings is still listed once here.
        const QList<const MeasurementConcept *> concepts = MeasurementTable::find(m.scheme, m.code);
        if (concepts.isEmpty()) {
            // The old label and number are left as they are, but this row never joins a group.
            row.state = State::UnknownCode;
            continue;
        }
        const MeasurementConcept &c = *concepts.first();
        row.label = c.label;
        row.unit = c.textUnit;
        const std::optional<double> v = MeasurementTable::toTextUnit(m.value, m.unit, c.textUnit);
        if (!v) {
            row.state = State::UnknownUnit;
            row.number.clear();
            continue;
        }
        row.number = MeasurementTable::format(*v, c);
        // The order list keeps groups in the order they first appear, because iterating over a
        // QHash has no defined order.
        const QString key = groupKey(m, c.label);
        if (!groups.contains(key))
            order.append(key);
        groups[key].append(i);
    }
    for (const QString &key : order) {
        const QList<int> &members = groups.value(key);
        int use = -1;
        // The precedence is: the user's pick, then the value the machine chose, then the machine's
        // mean, then the first of several equal values. Each later test applies only while no
        // value has been found.
        for (int i : members) {
            if (m_picked.contains(i))
                use = i;
        }
        for (int i : members) {
            if (use < 0 && m_rows.at(i).measurement.chosen)
                use = i;
        }
        for (int i : members) {
            if (use < 0 && m_rows.at(i).measurement.derivation == ReceivedMeasurement::Derivation::Mean)
                use = i;
        }
        bool allEqual = true;
        for (int i : members)
            allEqual = allEqual && m_rows.at(i).number == m_rows.at(members.first()).number;
        // For example, two rows that both format to "45.2" take the first as Ready and mark the
        // second Superseded. Values of 45.2 and 46 with no pick, choice or mean leave both rows as
        // NeedsChoice. A group with only one row is always all-equal, so its row is used.
        if (use < 0 && allEqual)
            use = members.first();
        for (int i : members) {
            State s = State::NeedsChoice;
            if (use >= 0)
                s = i == use ? (m_used.contains(i) ? State::Used : State::Ready) : State::Superseded;
            m_rows[i].state = s;
        }
    }
}

QList<BlankFiller::Value> MeasurementSet::values() const
{
    QList<BlankFiller::Value> values;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        // Re-runs find() and emits one value per concept row, so the code 11726-7 yields both a
        // "峰值流速" value and a "Vmax" value from the same row.
        if (row.state != State::Ready && row.state != State::Used)
            continue;
        const ReceivedMeasurement &m = row.measurement;
        for (const MeasurementConcept *c : MeasurementTable::find(m.scheme, m.code)) {
            const std::optional<double> v = MeasurementTable::toTextUnit(m.value, m.unit, c->textUnit);
            if (!v)
                continue;
            BlankFiller::Value value;
            value.entry = c;
            value.number = MeasurementTable::format(*v, *c);
            value.fetus = m.fetus;
            value.laterality = m.laterality;
            // The row index lets the caller pass the consumed rows back to markUsed or unmarkUsed.
            value.source = i;
            values.append(value);
        }
    }
    return values;
}

void MeasurementSet::markUsed(const QList<int> &rows)
{
    for (int i : rows)
        m_used.insert(i);
    // The re-resolve switches the affected rows between Ready and Used.
    resolve();
}

void MeasurementSet::unmarkUsed(const QList<int> &rows)
{
    for (int i : rows)
        m_used.remove(i);
    resolve();
}

QString MeasurementSet::stateText(State state)
{
    switch (state) {
    case State::Ready:
        return QStringLiteral("待填入");
    case State::Used:
        return QStringLiteral("已填入");
    case State::UnknownCode:
        return QStringLiteral("未知项目，不填入");
    case State::UnknownUnit:
        return QStringLiteral("单位无法换算，不填入");
    case State::Superseded:
        return QStringLiteral("未采用");
    case State::NeedsChoice:
        return QStringLiteral("多个测值，请双击选择");
    }
    // Reached only for a value outside the enumerators, and gives an empty text.
    return {};
}
