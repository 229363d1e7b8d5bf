/*
 * Builds one view's template pane and note pane from controls looked up by name through
 * Setup::control, and gives both panes the same six font-sized text boxes. It also builds one
 * right-click menu shared by the three plain-text boxes, and records each layout control under its
 * layout name. When the setup has hints, it watches those controls so that a mouse move over one
 * emits the hint that fits the current editing state of both panes.
 */
#include "PersonalView.h"

#include "NotePane.h"
#include "PersonalLayout.h"
#include "TemplatePane.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

namespace {

// One entry of the "字体大小" submenu: the label shown and the point size it applies.
struct FontSize
{
    const char *text;
    int points;
};
// The submenu lists these entries in array order, one action each.
const FontSize FontSizes[] = {
    {"小五9磅", 9}, {"默认10磅", 10}, {"五号11磅", 11}, {"小四12磅", 12}, {"四号14磅", 14},
};

} // namespace

PersonalView::PersonalView(Setup setup, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    // Names are given without the prefix; qobject_cast yields null when a control is absent or of
    // another type.
    const auto get = [this](const char *name) { return m_setup.control(QString::fromUtf8(name)); };
    const QString p = m_setup.prefix;

    PersonalPane::Parts templateParts;
    templateParts.tree = qobject_cast<QTreeView *>(get("个人模板树型框"));
    templateParts.editCheck = qobject_cast<QCheckBox *>(get("个人模板编辑选择框"));
    templateParts.confirm = qobject_cast<QPushButton *>(get("个人模板确认按钮"));
    templateParts.restore = qobject_cast<QPushButton *>(get("个人模板还原按钮"));
    for (const char *label : {"个人模板器官标签", "个人模板疾病标签", "个人模板描述标签", "个人模板结论标签"})
        templateParts.labels << qobject_cast<QLabel *>(get(label));
    // Aggregate order matters: organ, disease, description, conclusion, as declared in
    // TemplatePane::Boxes.
    TemplatePane::Boxes boxes{qobject_cast<QLineEdit *>(get("个人模板器官编辑框")),
                              qobject_cast<QLineEdit *>(get("个人模板疾病编辑框")),
                              qobject_cast<QPlainTextEdit *>(get("个人模板描述编辑框")),
                              qobject_cast<QPlainTextEdit *>(get("个人模板结论编辑框"))};
    templateParts.boxes = {boxes.organ, boxes.disease, boxes.description, boxes.conclusion};
    // The pane's tree menu name carries the view prefix, so the two views get distinct menus.
    m_templates = new TemplatePane(m_setup.templateFile, templateParts, boxes, p + QStringLiteral("个人模板树右键"), prompt, this);

    PersonalPane::Parts noteParts;
    noteParts.tree = qobject_cast<QTreeView *>(get("个人备注树型框"));
    noteParts.editCheck = qobject_cast<QCheckBox *>(get("个人备注编辑选择框"));
    noteParts.confirm = qobject_cast<QPushButton *>(get("个人备注确认按钮"));
    noteParts.restore = qobject_cast<QPushButton *>(get("个人备注还原按钮"));
    for (const char *label : {"个人备注名称标签", "个人备注内容标签"})
        noteParts.labels << qobject_cast<QLabel *>(get(label));
    auto *noteName = qobject_cast<QLineEdit *>(get("个人备注名称编辑框"));
    auto *noteContent = qobject_cast<QPlainTextEdit *>(get("个人备注内容编辑框"));
    noteParts.boxes = {noteName, noteContent};
    m_notes = new NotePane(m_setup.noteFile, noteParts, noteName, noteContent, p + QStringLiteral("个人备注树右键"), prompt, this);

    // Four template boxes followed by two note boxes; applyFontSize sets the size of exactly these
    // six.
    m_fontBoxes = templateParts.boxes + noteParts.boxes;

    // The text boxes' menu: the font size of this view's boxes, and "清空"
    // for the box that was right-clicked (one item per box, only its own shown).
    m_boxMenu = new QMenu(p + QStringLiteral("夹输入右键"), templateParts.tree->window());
    m_boxMenu->setObjectName(p + QStringLiteral("夹输入右键"));
    QMenu *sizes = m_boxMenu->addMenu(QStringLiteral("字体大小"));
    for (const FontSize &f : FontSizes) {
        const int points = f.points;
        // The point size is captured by value, so each action applies its own size to all six
        // boxes and then stores it.
        connect(sizes->addAction(QString::fromUtf8(f.text)), &QAction::triggered, this, [this, points] {
            applyFontSize(points);
            m_setup.storeFontSize(points);
        });
    }
    QList<QPair<QPlainTextEdit *, QAction *>> clears;
    // Only the three plain-text boxes get a "清空" item; the line edits keep their default menu.
    for (QPlainTextEdit *box : {boxes.description, boxes.conclusion, noteContent}) {
        QAction *clear = m_boxMenu->addAction(QStringLiteral("清空"));
        connect(clear, &QAction::triggered, box, &QPlainTextEdit::clear);
        clears.append({box, clear});
    }
    for (const auto &[box, clear] : std::as_const(clears)) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        // The same menu serves all three boxes: before it pops up, only the "清空" item bound to the
        // requesting box is made visible, so it clears that box and no other.
        connect(box, &QWidget::customContextMenuRequested, this, [this, box = box, clears](const QPoint &pos) {
            for (const auto &[b, a] : clears)
                a->setVisible(b == box);
            m_boxMenu->popup(box->mapToGlobal(pos));
        });
    }
    // The stored size is applied once at construction; later changes come from the menu.
    applyFontSize(m_setup.fontSize);

    // Filled even without hints, because isControl relies on this map.
    for (const PersonalLayout::Control &c : PersonalLayout::controls()) {
        if (QWidget *w = m_setup.control(QString::fromUtf8(c.name)))
            m_hintNames.insert(w, QString::fromUtf8(c.name));
    }
    // Without hints no event filter is installed, so the hint signal is never emitted.
    if (!m_setup.hints)
        return;
    // The keys are copied first, because watchForHints inserts viewports into the map being
    // walked.
    const QList<QObject *> watched = m_hintNames.keys();
    for (QObject *w : watched)
        watchForHints(static_cast<QWidget *>(w));
}

void PersonalView::watchForHints(QWidget *w)
{
    // Mouse tracking makes MouseMove arrive without a pressed button.
    w->setMouseTracking(true);
    w->installEventFilter(this);
    // A scroll area gets its mouse moves on the viewport, so the viewport is filtered too and
    // mapped to the same control name.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(this);
        m_hintNames.insert(area->viewport(), m_hintNames.value(w));
    }
}

void PersonalView::load()
{
    m_templates->loadTree();
    m_notes->loadTree();
}

void PersonalView::applyFontSize(int points)
{
    // Each box's own font is copied and only its point size changed, so family and style stay as
    // they were.
    for (QWidget *box : std::as_const(m_fontBoxes)) {
        QFont f = box->font();
        f.setPointSize(points);
        box->setFont(f);
    }
}

QString PersonalView::hintFor(const QString &control) const
{
    if (!m_setup.hints)
        return {};
    // The same control can give different hints depending on whether either pane is in editing
    // mode.
    return PersonalCaptions::hintFor(*m_setup.hints, control, m_templates->editing(), m_notes->editing());
}

bool PersonalView::isControl(const QWidget *widget) const
{
    // Walks up the parent chain, so a child of a recorded control also counts; for example, a
    // scroll area's viewport matches through its parent.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (m_hintNames.contains(const_cast<QWidget *>(w)))
            return true;
    }
    return false;
}

bool PersonalView::eventFilter(QObject *watched, QEvent *event)
{
    // The event is always passed on to the base class, so the filter never consumes a mouse move.
    if (event->type() == QEvent::MouseMove) {
        const auto it = m_hintNames.constFind(watched);
        if (it != m_hintNames.cend())
            emit hint(hintFor(it.value()));
    }
    return QObject::eventFilter(watched, event);
}
