#pragma once

#include "LayoutScaler.h"
#include "LayoutTable.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <stdexcept>

class CanvasWidget;
class QLabel;

// A control a page cannot do without is missing from the layout tables (or
// is of another kind): the page cannot be built, and the message names it.
class MissingControl : public std::runtime_error
{
public:
    explicit MissingControl(const QString &name, const char *kind);
};

// The controls of one layout, built from the layout table and found by their
// names without the layout prefix.
class Controls
{
public:
    // The table is the window's own; a test may hand in an altered copy.
    Controls(QWidget *window, bool small, const QList<ControlSpec> &table = LayoutTable::controls());

    bool small() const { return m_small; }

    // The one checked lookup: pages resolve the controls they rely on once,
    // when they are built, so a misspelt name fails there and not on the day
    // the path that uses it first runs.
    template<class T>
    T *must(const QString &name) const
    {
        if (T *w = get<T>(name))
            return w;
        throw MissingControl(fullName(name), T::staticMetaObject.className());
    }
    // A control the tables give only one of the two layouts (the large
    // layout's template tabs): null in the other. A name no table knows, or
    // a control of another kind, fails as must does.
    template<class T>
    T *maybe(const QString &name) const
    {
        if (!m_byName.contains(name) && m_known.contains(name))
            return nullptr;
        return must<T>(name);
    }

    // Unchecked, by name: for tests, which find a control as a person looks
    // for it on the screen. The pages hold what must and maybe gave them.
    QWidget *widget(const QString &name) const { return m_byName.value(name); }
    template<class T>
    T *get(const QString &name) const
    {
        return qobject_cast<T *>(m_byName.value(name));
    }
    QString fullName(const QString &name) const { return LayoutTable::prefixed(name, m_small); }

    // Every control of the tables is placed through the scaler: in the large
    // layout the table grows with the window, the small one stays as designed.
    LayoutScaler &scaler() { return *m_scaler; }
    const LayoutScaler &scaler() const { return *m_scaler; }
    // Gives w a new designed rectangle (its parent's coordinates at the
    // designed client size); on screen it is scaled as the rest.
    void place(QWidget *w, const QRect &design) { m_scaler->place(w, design); }
    QRect designRect(const QWidget *w) const { return m_scaler->designRect(w); }

    // Controls a subsystem lays out from a table of its own, added after the
    // window's own table; same rules (parents by name, tab coordinates on pages).
    void addControls(const QList<ControlSpec> &specs);

    // Sets an address caption and lays out its neighbours by the caption's
    // length: a three-character caption ("住院号", "门诊号") is wider. The
    // controls are the caption label, the value box, and (small layout) the
    // department label and box beside it; largeWidth is the large layout's
    // box width after a two-character caption.
    void layOutAddressCaption(const QString &caption, QLabel *label, QWidget *box, QWidget *departmentLabel,
                              QWidget *departmentBox, int largeWidth);

private:
    void addControl(const ControlSpec &spec, QWidget *window);
    QWidget *create(const ControlSpec &spec, QWidget *parent, const QRect &rect);

    bool m_small;
    QWidget *m_window;
    QHash<QString, QWidget *> m_byName;
    // Every name of the tables, this layout's or not.
    QSet<QString> m_known;
    std::unique_ptr<LayoutScaler> m_scaler;
};
