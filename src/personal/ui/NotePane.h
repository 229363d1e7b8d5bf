/*
 * Declares the note page of a personal view, which adds to PersonalPane's shared tree and menu a
 * PersonalNoteStore, the name line edit, the content box, the list of note names and the current
 * one. Its hooks lead outward: insert hands a note to the report, and other yields the note pane
 * of the linked view, or null when there is none.
 */
#pragma once

#include "PersonalNoteStore.h"
#include "PersonalPane.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;

// The page "个人备注" of one view: the flat note tree, name and content box.
class NotePane : public PersonalPane
{
    Q_OBJECT

public:
    struct Hooks
    {
        // Replaces the report's note.
        std::function<void(const QString &)> insert = [](const QString &) {};
        // Defaults to no peer; PersonalTemplates replaces it with a lookup of the other view's
        // note pane.
        std::function<NotePane *()> other = [] { return nullptr; };
    };

    NotePane(const QString &path, Parts parts, QLineEdit *name, QPlainTextEdit *content, const QString &menuName,
             UserPrompt &prompt, QObject *parent = nullptr);
    // Hooks are taken by value and moved in; both defaults do nothing, so an unlinked pane still
    // works.
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    void loadTree() override;
    const QStringList &noteList() const { return m_notes; }
    QString currentNote() const { return m_current; }

    void otherSaved(const QString &name, const QString &content);
    void otherRenamed(const QString &name, const QString &newName);
    void otherChanged();

protected:
    void selectItem(const QModelIndex &index) override;
    void confirm() override;
    void restore() override;
    void renameEdited(const QModelIndex &index, const QString &text) override;
    void markItem(const QModelIndex &index) override;
    void moveOnto(const QModelIndex &target, MovePlace place) override;
    void removeItem(const QModelIndex &index) override;
    void editModeChanged(bool on) override;

private:
    void followRename(const QString &name, const QString &newName);
    QModelIndex find(const QString &name) const;

    PersonalNoteStore m_store;
    QLineEdit *m_name;
    QPlainTextEdit *m_content;
    Hooks m_hooks;
    QStringList m_notes;
    QString m_current;
};
