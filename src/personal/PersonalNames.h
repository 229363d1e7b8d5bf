#pragma once

#include <QString>
#include <QStringList>

// Names in the personal files are matched without regard to letter case,
// as the profile matches sections and keys.
namespace PersonalNames {

inline bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

inline qsizetype indexOf(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (same(names[i], name))
            return i;
    }
    return -1;
}

// Each name once, in first-seen order.
inline QStringList unique(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names) {
        if (!n.isEmpty() && indexOf(out, n) < 0)
            out.append(n);
    }
    return out;
}

// Whether `name` is taken by an item other than `self`.
inline bool takenByAnother(const QStringList &names, const QString &self, const QString &name)
{
    for (const QString &n : names) {
        if (same(n, name) && !same(n, self))
            return true;
    }
    return false;
}

// Whether moving the item at `from` before or after the one at `to` leaves
// the order as it is: the target itself, or already its neighbour.
inline bool moveChangesNothing(qsizetype from, qsizetype to, bool after)
{
    return from == to || (!after && from == to - 1) || (after && from == to + 1);
}

} // namespace PersonalNames
