/*
 * Creates and links the personal template and note views of the main window. On the large layout
 * the constructor adds the pages' controls, builds a PersonalView on them with the 大 prefix and
 * loads it at once. On either layout the 个人模板 button opens the separate window, created on first
 * use. link gives each view hooks that write chosen texts into the report boxes and that find the
 * other view; the window side is read through the QPointer on every call, since closing deletes
 * the window.
 */
#include "PersonalTemplates.h"

#include "Controls.h"
#include "NotePane.h"
#include "PersonalLayout.h"
#include "PersonalTemplateWindow.h"
#include "PersonalView.h"
#include "TemplatePane.h"
#include "Workstation.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

PersonalTemplates::PersonalTemplates(Controls &controls, Workstation &workstation, UserPrompt &prompt,
                                     QWidget *mainWindow)
    : QObject(mainWindow)
    , m_findings(controls.must<QPlainTextEdit>(QStringLiteral("超声所见编辑框")))
    , m_conclusion(controls.must<QPlainTextEdit>(QStringLiteral("超声提示编辑框")))
    , m_note(controls.must<QPlainTextEdit>(QStringLiteral("备注编辑框")))
    , m_ws(workstation)
    , m_prompt(prompt)
    , m_mainWindow(mainWindow)
{
    // The small layout has no template tab control, so m_page stays null there.
    if (!controls.small()) {
        controls.addControls(PersonalLayout::largeLayoutSpecs());
        PersonalView::Setup setup;
        setup.prefix = QStringLiteral("大");
        setup.control = [&controls](const QString &name) { return controls.widget(name); };
        setup.templateFile = workstation.paths().personalTemplateFile;
        setup.noteFile = workstation.paths().personalNoteFile;
        setup.fontSize = workstation.settings().templateBoxFontSize;
        setup.storeFontSize = [&workstation](int points) {
            workstation.settings().templateBoxFontSize = points;
            // A setting the file did not take is told by the profile's failure handler.
            (void)workstation.profile().write(QStringLiteral("set"), QStringLiteral("mbjztdx"), QString::number(points));
        };
        m_page = new PersonalView(setup, prompt, this);
        // No window exists yet; the page's other hooks read m_window when called, so they find a
        // window opened later.
        link(m_page, nullptr);
        m_page->load();
    }
    connect(controls.must<QPushButton>(QStringLiteral("个人模板按钮")), &QPushButton::clicked, this,
            &PersonalTemplates::openWindow);
}

PersonalTemplates::~PersonalTemplates()
{
    // data() is null once the window has closed and deleted itself, and deleting null does
    // nothing.
    delete m_window.data();
}

void PersonalTemplates::link(PersonalView *view, PersonalView *other)
{
    // Texts go to the report boxes of the layout that runs.
    TemplatePane::Hooks templateHooks;
    templateHooks.insert = [this](const QString &description, const QString &conclusion) {
        // Each text is appended at the end of its box with no separator and CR LF turned into LF;
        // a description "a\r\nb" adds "a\nb" after the findings already there.
        for (const auto &[edit, text] : {std::pair{m_findings, description}, std::pair{m_conclusion, conclusion}}) {
            QTextCursor c(edit->document());
            c.movePosition(QTextCursor::End);
            c.insertText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
    };
    NotePane::Hooks noteHooks;
    noteHooks.insert = [this](const QString &note) {
        // Unlike a template, a note replaces the note box's whole text.
        m_note->setPlainText(QString(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    };
    // The page's peer follows m_window as the window opens and closes; the window's peer is the
    // fixed page pointer, null on the small layout.
    if (view == m_page) {
        templateHooks.other = [this]() -> TemplatePane * { return m_window ? &m_window->view().templates() : nullptr; };
        noteHooks.other = [this]() -> NotePane * { return m_window ? &m_window->view().notes() : nullptr; };
    } else {
        templateHooks.other = [other]() -> TemplatePane * { return other ? &other->templates() : nullptr; };
        noteHooks.other = [other]() -> NotePane * { return other ? &other->notes() : nullptr; };
    }
    view->templates().setHooks(templateHooks);
    view->notes().setHooks(noteHooks);
}

PersonalTemplateWindow *PersonalTemplates::window() const
{
    return m_window;
}

void PersonalTemplates::openWindow()
{
    if (!m_window) {
        m_window = new PersonalTemplateWindow(m_ws, m_prompt, m_mainWindow);
        // Linked once, right after creation; the window's view points to the page, and the page
        // reaches the window through m_window.
        link(&m_window->view(), m_page);
    }
    m_window->show();
    // Brings an open window to the front; the first activation also fills its trees.
    m_window->raise();
    m_window->activateWindow();
}

void PersonalTemplates::collapseTemplateOrgans()
{
    if (m_page)
        m_page->templates().collapseOrgans();
    if (m_window)
        m_window->view().templates().collapseOrgans();
}
