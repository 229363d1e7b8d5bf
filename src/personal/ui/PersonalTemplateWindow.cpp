/*
 * Builds the separate 个人模板 window from PersonalLayout's table and hands its controls to a
 * PersonalView. The constructor creates the hint label, the tab control with two pages and one
 * control per table row named with the 窗 prefix, then a PersonalView that looks controls up by
 * their unprefixed names in m_controls. The trees are filled on the first WindowActivate, not in
 * the constructor. The view's hint signal drives the label, which the event filter empties while
 * the mouse is over background.
 */
#include "PersonalTemplateWindow.h"

#include "PersonalLayout.h"
#include "PersonalView.h"
#include "Workstation.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>

namespace {

QWidget *createControl(ControlSpec::Kind kind, const QString &text, QWidget *parent)
{
    using K = ControlSpec::Kind;
    switch (kind) {
    case K::Label:
        return new QLabel(text, parent);
    case K::Edit:
        return new QLineEdit(text, parent);
    case K::TextBox:
        return new QPlainTextEdit(parent);
    case K::Check:
        return new QCheckBox(text, parent);
    case K::Button:
        return new QPushButton(text, parent);
    case K::Tree: {
        auto *t = new QTreeView(parent);
        t->setHeaderHidden(true);
        t->setUniformRowHeights(true);
        return t;
    }
    // Any kind without its own case, such as Page, gets a plain QWidget.
    default:
        return new QWidget(parent);
    }
}

} // namespace

PersonalTemplateWindow::PersonalTemplateWindow(Workstation &workstation, UserPrompt &prompt, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    using namespace PersonalLayout;
    setObjectName(QStringLiteral("个人模板窗口"));
    setWindowTitle(QStringLiteral("个人模板"));
    // Closing deletes the window; a QPointer holding it then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(WindowClient);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("提示标签"));
    m_hint->setGeometry(WindowHint);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("窗高级选择夹"));
    m_tabs->setGeometry(WindowTabs);
    QWidget *pages[2];
    for (int page = 0; page < 2; ++page) {
        // Created without a parent; addTab reparents each page to the tab control.
        pages[page] = new QWidget;
        pages[page]->setObjectName(QStringLiteral("窗") + pageName(page));
        m_tabs->addTab(pages[page], pageCaption(page));
    }
    // Places are given in the tab control's coordinates, as on the main window.
    for (const Control &c : controls()) {
        QWidget *w = createControl(c.kind, QString::fromUtf8(c.text), pages[c.page]);
        w->setObjectName(QStringLiteral("窗") + QString::fromUtf8(c.name));
        // inWindow is in the tab control's coordinates; subtracting LayoutTable::pageOrigin()
        // turns it into the page's own coordinates.
        w->setGeometry(c.inWindow.translated(-LayoutTable::pageOrigin()));
        // Keys lack the 窗 prefix, so the view asks for the same names as on the main window.
        m_controls.insert(QString::fromUtf8(c.name), w);
    }

    PersonalView::Setup setup;
    setup.prefix = QStringLiteral("窗");
    setup.control = [this](const QString &name) { return m_controls.value(name); };
    setup.templateFile = workstation.paths().personalTemplateFile;
    setup.noteFile = workstation.paths().personalNoteFile;
    setup.hints = &PersonalCaptions::windowHints();
    setup.fontSize = workstation.settings().templateWindowFontSize;
    // Captures the Workstation by reference, so it must outlive this window.
    setup.storeFontSize = [&workstation](int points) {
        workstation.settings().templateWindowFontSize = points;
        // A setting the file did not take is told by the profile's failure handler.
        (void)workstation.profile().write(QStringLiteral("set"), QStringLiteral("mbcztdx"), QString::number(points));
    };
    m_view = new PersonalView(setup, prompt, this);
    connect(m_view, &PersonalView::hint, this, &PersonalTemplateWindow::showHint);

    // Over the window's background, the pages and the labels the hint is empty.
    setMouseTracking(true);
    // Mouse tracking makes moves arrive without a pressed button, so the hint follows the plain
    // mouse.
    for (QWidget *w : {static_cast<QWidget *>(this), pages[0], pages[1], static_cast<QWidget *>(m_tabs)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), WindowClient);
    // Centred horizontally at the top of the available area; a screen narrower than the window
    // pins it to the left edge. Example: width 1920 gives left + (1920 − 923) / 2 = left + 498.
    move(area.left() + std::max(0, (area.width() - WindowClient.width()) / 2), area.top());
}

PersonalTemplateWindow::~PersonalTemplateWindow()
{
    // The view watches the controls through event filters: it goes first.
    delete m_view;
    // With m_view null, event() and eventFilter ignore the events that can still arrive while
    // QWidget's destructor removes the children.
    m_view = nullptr;
}

void PersonalTemplateWindow::showHint(const QString &text)
{
    if (m_hint->text() != text)
        m_hint->setText(text);
}

bool PersonalTemplateWindow::event(QEvent *event)
{
    // m_loaded lets only the first activation load; the m_view check covers events after the
    // destructor has cleared it.
    if (event->type() == QEvent::WindowActivate && !m_loaded && m_view) {
        m_loaded = true;
        m_view->load();
    }
    return QWidget::event(event);
}

bool PersonalTemplateWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A move the mouse made over a control reaches its parents too; only a
    // move over the background itself empties the hint.
    if (event->type() == QEvent::MouseMove && m_view) {
        auto *w = static_cast<QWidget *>(watched);
        const QWidget *under = w->childAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // childAt gives the deepest child under the point; no child, or a widget the view does not
        // count as a control, empties the hint.
        if (!under || !m_view->isControl(under))
            showHint(QString());
    }
    return QWidget::eventFilter(watched, event);
}
