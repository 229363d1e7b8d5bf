/*
 * Builds one layout's widgets from ControlSpec rows and records each under its table name so pages
 * can find it. Every row's name goes into m_known even when this layout gives it no rectangle,
 * which lets maybe tell a control absent from this layout from a name no table knows. Widgets are
 * created by kind, placed through the LayoutScaler in designed coordinates and given the layout's
 * full name; tab pages are added to their tab control instead of being placed. A parent must come
 * before its children in the table, since children find it by name in m_byName.
 */
#include "Controls.h"

#include "CanvasWidget.h"
#include "UpDownControl.h"
#include "WholeAreaToggles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

MissingControl::MissingControl(const QString &name, const char *kind)
    : std::runtime_error(QStringLiteral("missing control %1 (%2)").arg(name, QLatin1String(kind)).toStdString())
{
}

Controls::Controls(QWidget *window, bool small, const QList<ControlSpec> &table)
    : m_small(small)
    , m_window(window)
    , m_scaler(std::make_unique<LayoutScaler>(window, LayoutTable::clientSize(small), LayoutTable::pageOrigin()))
{
    m_scaler->setEnabled(!small);
    for (const ControlSpec &spec : table)
        addControl(spec, window);
}

void Controls::addControls(const QList<ControlSpec> &specs)
{
    for (const ControlSpec &spec : specs)
        addControl(spec, m_window);
}

void Controls::addControl(const ControlSpec &spec, QWidget *window)
{
    // Recorded before any early return, so a row skipped for this layout still counts as known.
    m_known.insert(spec.name);
    const QRect rect = m_small ? spec.small : spec.large;
    // A page has no rectangle of its own, because the tab control sizes it, so it is handled
    // before the null-rectangle check; a missing tab control drops the page.
    if (spec.kind == ControlSpec::Kind::Page) {
        auto *tabs = get<QTabWidget>(spec.parent);
        if (!tabs)
            return;
        auto *page = new QWidget;
        page->setObjectName(LayoutTable::fullName(spec, m_small));
        tabs->addTab(page, spec.text);
        m_byName.insert(spec.name, page);
        return;
    }
    // A null rectangle means the row belongs only to the other layout.
    if (rect.isNull())
        return;
    // An empty parent name means the window; a parent not built (unknown, later in the table, or
    // skipped) drops this row, and with it every child of this row.
    QWidget *parent = spec.parent.isEmpty() ? window : m_byName.value(spec.parent);
    if (!parent)
        return;
    // Children of a tab page are given in the tab control's coordinates.
    const bool onPage = parent->parentWidget() && qobject_cast<QTabWidget *>(parent->parentWidget()->parentWidget());
    // Subtracting pageOrigin turns tab-control coordinates into page coordinates: with an origin
    // of (4, 24), a row at (10, 30) lands at (6, 6) on the page.
    QWidget *w = create(spec, parent, onPage ? rect.translated(-LayoutTable::pageOrigin()) : rect);
    w->setObjectName(LayoutTable::fullName(spec, m_small));
    m_byName.insert(spec.name, w);
}

QWidget *Controls::create(const ControlSpec &spec, QWidget *parent, const QRect &rect)
{
    using K = ControlSpec::Kind;
    QWidget *w = nullptr;
    switch (spec.kind) {
    case K::Label:
        w = new QLabel(spec.text, parent);
        break;
    case K::Edit:
        w = new QLineEdit(spec.text, parent);
        break;
    case K::Button:
        w = new QPushButton(spec.text, parent);
        break;
    case K::Combo: {
        // Free text can be typed, and NoInsert keeps Enter from adding it to the list.
        auto *c = new QComboBox(parent);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // A name is taken as typed: inline completion would turn a new
        // "外科" into a listed "外科一病区" before it is added or filed.
        c->setCompleter(nullptr);
        w = c;
        break;
    }
    case K::FixedCombo:
        w = new QComboBox(parent);
        break;
    case K::Check:
        w = new WholeAreaCheckBox(spec.text, parent);
        break;
    case K::Radio:
        w = new WholeAreaRadioButton(spec.text, parent);
        break;
    case K::TextBox: {
        auto *t = new QPlainTextEdit(parent);
        // CustomContextMenu makes the box emit customContextMenuRequested instead of showing Qt's
        // own menu, leaving the menu to the page.
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        w = t;
        break;
    }
    case K::DateTime: {
        auto *d = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        d->setCalendarPopup(true);
        w = d;
        break;
    }
    case K::Picture: {
        auto *l = new QLabel(parent);
        l->setScaledContents(true);
        w = l;
        break;
    }
    case K::Canvas:
        w = new CanvasWidget(parent);
        break;
    case K::Tree: {
        auto *t = new QTreeView(parent);
        t->setHeaderHidden(true);
        t->setUniformRowHeights(true);
        // As for the text box: the tree emits customContextMenuRequested rather than showing a
        // menu of its own.
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        w = t;
        break;
    }
    case K::List:
        w = new QListWidget(parent);
        break;
    // A flat, read-only, single-selection list of rows with columns; the last column is not
    // stretched, so the column widths stay as they are set.
    case K::Report: {
        auto *t = new QTreeView(parent);
        t->setRootIsDecorated(false);
        t->setItemsExpandable(false);
        t->setUniformRowHeights(true);
        t->setAllColumnsShowFocus(true);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->header()->setStretchLastSection(false);
        w = t;
        break;
    }
    case K::UpDown:
        w = new UpDownControl(parent);
        break;
    case K::Group:
        w = new QGroupBox(spec.text, parent);
        break;
    case K::Tabs:
        w = new QTabWidget(parent);
        break;
    case K::Hidden:
        w = new QWidget(parent);
        w->hide();
        break;
    // Pages return from addControl before create is called.
    case K::Page:
        break;
    }
    // The rectangle is recorded in designed coordinates; the scaler maps it to the screen.
    m_scaler->place(w, rect);
    // A canvas holds its picture at the designed size whatever its size on screen.
    if (auto *canvas = qobject_cast<CanvasWidget *>(w))
        canvas->setImageSize(rect.size());
    return w;
}

void Controls::layOutAddressCaption(const QString &caption, QLabel *label, QWidget *box, QWidget *departmentLabel,
                                    QWidget *departmentBox, int largeWidth)
{
    label->setText(caption);
    // Only a length of exactly 3 is the wide case; any other length gets the narrow positions.
    const bool wide = caption.size() == 3;
    // In designed coordinates: the next resize of the window keeps the layout.
    const QRect labelRect = designRect(label);
    // The label keeps its top-left and height and becomes 36 or 26 designed units wide.
    place(label, QRect(labelRect.topLeft(), QSize(wide ? 36 : 26, labelRect.height())));
    const QPoint origin = LayoutTable::pageOrigin();
    auto put = [&](QWidget *w, int left, int width) {
        const QRect r = designRect(w);
        // left is in tab-control coordinates and is converted to page coordinates; a width of -1
        // keeps the current width.
        place(w, QRect(left - origin.x(), r.y(), width < 0 ? r.width() : width, r.height()));
    };
    if (m_small) {
        // Wide captions move the box 10 right and make it 10 narrower: 292+82 and 282+92 both end
        // at 374, and the department box ends at 486 either way (414+72, 404+82).
        put(box, wide ? 292 : 282, wide ? 82 : 92);
        put(departmentLabel, wide ? 388 : 378, -1);
        put(departmentBox, wide ? 414 : 404, wide ? 72 : 82);
    } else {
        // Large layout: the box shifts 10 right and shrinks by 10, so its right edge stays at 351
        // + largeWidth.
        put(box, wide ? 361 : 351, wide ? largeWidth - 10 : largeWidth);
    }
}
