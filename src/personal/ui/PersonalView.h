#pragma once

#include "PersonalCaptions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class NotePane;
class QMenu;
class QPlainTextEdit;
class TemplatePane;
class UserPrompt;

// One view of the personal files: its template page and note page, the
// right-click menu of its text boxes ("字体大小" and "清空"), the font size
// of its six boxes, and the hints of its controls.
class PersonalView : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        QString prefix;  // "大" or "窗"
        std::function<QWidget *(const QString &)> control;  // by name without prefix
        QString templateFile;
        QString noteFile;
        // The hints of a view with a hint label of its own; none where the
        // window's hint lines serve the controls.
        const QList<PersonalCaptions::Hint> *hints = nullptr;
        int fontSize;
        // Stores a size chosen from the menu (the setting and its profile key).
        std::function<void(int)> storeFontSize;
    };

    PersonalView(Setup setup, UserPrompt &prompt, QObject *parent = nullptr);

    TemplatePane &templates() const { return *m_templates; }
    NotePane &notes() const { return *m_notes; }
    QMenu *boxMenu() const { return m_boxMenu; }
    // Fills both trees.
    void load();
    void applyFontSize(int points);
    // The hint for a control of this view (name without prefix).
    QString hintFor(const QString &control) const;
    // Whether a widget is one of this view's controls or inside one.
    bool isControl(const QWidget *widget) const;

signals:
    void hint(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchForHints(QWidget *w);

    Setup m_setup;
    TemplatePane *m_templates;
    NotePane *m_notes;
    QMenu *m_boxMenu;
    QList<QWidget *> m_fontBoxes;
    QHash<QObject *, QString> m_hintNames;
};
