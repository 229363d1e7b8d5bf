/*
 * Drives the note page of the personal views: a flat list filled from PersonalNoteStore, a name
 * box and a content box. Selecting a row shows its stored note, and confirm inserts the content in
 * call mode or saves it in edit mode. Each change to the file is followed by a reload or a direct
 * model edit, then reported to the pane returned by m_hooks.other(), which refreshes its own list
 * and boxes.
 */
#include "NotePane.h"

#include "PersonalCaptions.h"
#include "PersonalNames.h"
#include "PersonalText.h"
#include "TextCodec.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTreeView>

using PersonalNames::same;
using PersonalText::trimTrailingSpaces;

NotePane::NotePane(const QString &path, Parts parts, QLineEdit *name, QPlainTextEdit *content, const QString &menuName,
                   UserPrompt &prompt, QObject *parent)
    : PersonalPane(std::move(parts), menuName, prompt, parent)
    , m_store(path)
    , m_name(name)
    , m_content(content)
{
    // Notes have no children, so the tree shows no expand decorations.
    m_parts.tree->setRootIsDecorated(false);
}

void NotePane::loadTree()
{
    const QStringList notes = m_store.notes();
    m_filling = true;
    // Updates stay off while the model is emptied and refilled, so the view repaints once;
    // m_filling is held true for the same span.
    m_parts.tree->setUpdatesEnabled(false);
    m_model->clear();
    QList<QStandardItem *> rows;
    int i = 0;
    // Rows are numbered from 1 in file order.
    for (const QString &n : notes)
        rows.append(newItem(n, ++i, false));
    m_model->invisibleRootItem()->appendRows(rows);
    m_parts.tree->setUpdatesEnabled(true);
    m_filling = false;
    m_notes = notes;
}

QModelIndex NotePane::find(const QString &name) const
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (same(m_model->index(r, 0).data().toString(), name))
            return m_model->index(r, 0);
    }
    return QModelIndex();
}

void NotePane::selectItem(const QModelIndex &index)
{
    m_current = index.data().toString();
    m_name->setText(m_current);
    showStored(m_content, m_store.read(m_current));
}

void NotePane::editModeChanged(bool)
{
    m_content->setFocus();
}

void NotePane::confirm()
{
    if (!editing()) {
        // In call mode the content, trailing spaces trimmed, goes out through m_hooks without
        // touching the file.
        m_hooks.insert(trimTrailingSpaces(m_content->toPlainText()));
        return;
    }
    const QString name = PersonalText::storedName(m_name->text());
    if (name.isEmpty()) {
        message(PersonalCaptions::emptyNoteName());
        return;
    }
    m_current = name;
    const QString content = m_content->toPlainText();
    m_store.save(name, content);
    loadTree();
    // The other pane gets the content trimmed as it was saved, before line-break encoding.
    if (NotePane *other = m_hooks.other())
        other->otherSaved(name, trimTrailingSpaces(content));
}

void NotePane::otherSaved(const QString &name, const QString &content)
{
    loadTree();
    // Only a pane whose name box shows the saved name takes over the new content.
    if (m_name->text().trimmed() != name)
        return;
    m_name->setText(name);
    m_content->setPlainText(content);
}

void NotePane::restore()
{
    m_name->setText(m_current);
    // With no current note, restoring empties the content box.
    showStored(m_content, m_current.isEmpty() ? QString() : m_store.read(m_current));
}

void NotePane::renameEdited(const QModelIndex &index, const QString &text)
{
    const QString old = renameOrigin().top;
    const RenameOutcome outcome = m_store.rename(old, text);
    if (outcome == RenameOutcome::Conflict) {
        message(PersonalCaptions::noteTaken());
        return;
    }
    if (outcome != RenameOutcome::Renamed)
        return;
    const QString newName = PersonalText::storedName(text);
    // The row is renamed in place instead of reloading the tree.
    m_model->itemFromIndex(index)->setText(newName);
    m_notes.replace(PersonalNames::indexOf(m_notes, old), newName);
    followRename(old, newName);
    if (NotePane *other = m_hooks.other())
        other->otherRenamed(old, newName);
}

void NotePane::followRename(const QString &name, const QString &newName)
{
    // The name box is compared with its spaces removed, the same way storedName strips them.
    if (TextCodec::removeAllSpaces(m_name->text()) == name)
        m_name->setText(newName);
    if (m_current == name)
        m_current = newName;
}

void NotePane::otherRenamed(const QString &name, const QString &newName)
{
    loadTree();
    followRename(name, newName);
}

void NotePane::otherChanged()
{
    loadTree();
    // After the other pane's change the old current note may be gone, so restore no longer reloads
    // it.
    m_current.clear();
}

void NotePane::markItem(const QModelIndex &index)
{
    m_mark = m_store.mark(index.data().toString());
}

void NotePane::moveOnto(const QModelIndex &target, MovePlace place)
{
    const QString name = target.data().toString();
    const MoveOutcome outcome = m_store.move(m_mark, name, place);
    // Every outcome clears the mark; only a real move reloads the tree and notifies the other
    // pane.
    m_mark.clear();
    if (outcome != MoveOutcome::Moved)
        return;
    loadTree();
    if (NotePane *other = m_hooks.other())
        other->otherChanged();
    // The target note is selected again by name after the reload.
    select(find(name));
}

void NotePane::removeItem(const QModelIndex &index)
{
    const QString name = index.data().toString();
    if (!m_store.remove(name))
        return;
    m_filling = true;
    // Removes just that row rather than reloading, with m_filling held true around it.
    m_model->removeRow(index.row());
    m_filling = false;
    m_notes.removeAt(PersonalNames::indexOf(m_notes, name));
    if (TextCodec::removeAllSpaces(m_name->text()) == name) {
        m_name->clear();
        m_content->clear();
    }
    if (NotePane *other = m_hooks.other())
        other->otherChanged();
}
