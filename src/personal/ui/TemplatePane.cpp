/*
 * Shows the two-level template outline of a PersonalTemplateStore as a tree, with organs on top
 * and their diseases beneath, and keeps four boxes in step with the selected template. Confirming
 * either hands the box texts to the report through Hooks::insert or saves them to the store,
 * depending on the editing state. Save, rename, move and remove all go through the store first,
 * then the tree is refilled or patched and the other view's pane is told through Hooks::other.
 * m_currentOrgan and m_currentDisease hold the template last shown or saved, which restore and
 * rename follow, and m_filling is held true while the model is rebuilt or rows are removed.
 */
#include "TemplatePane.h"

#include "PersonalCaptions.h"
#include "PersonalIcons.h"
#include "PersonalNames.h"
#include "TextCodec.h"
#include "UserPrompt.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTreeView>

using PersonalNames::same;
using PersonalText::trimTrailingSpaces;

namespace {

// Box text with every space removed, used to compare what a box shows against names from the tree
// or store.
QString spaceless(const QLineEdit *box)
{
    return TextCodec::removeAllSpaces(box->text());
}

} // namespace

TemplatePane::TemplatePane(const QString &path, Parts parts, Boxes boxes, const QString &menuName, UserPrompt &prompt,
                           QObject *parent)
    : PersonalPane(std::move(parts), menuName, prompt, parent)
    , m_store(path)
    , m_boxes(boxes)
{
}

void TemplatePane::loadTree()
{
    QTreeView *tree = m_parts.tree;
    const QList<PersonalTemplateStore::Organ> outline = m_store.outline();
    // m_filling stays raised and painting is held off for the whole rebuild, and both are lowered
    // only after every row is in.
    m_filling = true;
    tree->setUpdatesEnabled(false);
    m_model->clear();
    QList<QStandardItem *> rows;
    m_organs.clear();
    // Running numbers start at 1: organs are numbered across the tree, and disease numbering
    // restarts under each organ.
    int i = 0;
    for (const PersonalTemplateStore::Organ &o : outline) {
        QStandardItem *organ = newItem(o.name, ++i, true);
        QList<QStandardItem *> children;
        int j = 0;
        for (const QString &d : o.diseases)
            children.append(newItem(d, ++j, false));
        organ->appendRows(children);
        rows.append(organ);
        // m_organs mirrors the top-level rows in tree order, and organList exposes it.
        m_organs.append(o.name);
    }
    // All organ rows go in with one call after being built off-model.
    m_model->invisibleRootItem()->appendRows(rows);
    tree->setUpdatesEnabled(true);
    m_filling = false;
}

// Names are compared with PersonalNames::same. An empty disease returns the organ's index, and
// when no row matches the result is an invalid index.
QModelIndex TemplatePane::find(const QString &organ, const QString &disease) const
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex o = m_model->index(r, 0);
        if (!same(o.data().toString(), organ))
            continue;
        if (disease.isEmpty())
            return o;
        for (int c = 0; c < m_model->rowCount(o); ++c) {
            const QModelIndex d = m_model->index(c, 0, o);
            if (same(d.data().toString(), disease))
                return d;
        }
    }
    return QModelIndex();
}

void TemplatePane::selectItem(const QModelIndex &index)
{
    // A disease row loads its stored texts into all four boxes and becomes the current template.
    if (index.parent().isValid()) {
        m_currentOrgan = index.parent().data().toString();
        m_currentDisease = index.data().toString();
        m_boxes.organ->setText(m_currentOrgan);
        m_boxes.disease->setText(m_currentDisease);
        const PersonalText::TemplateTexts t = m_store.read(m_currentOrgan, m_currentDisease);
        showStored(m_boxes.description, t.description);
        showStored(m_boxes.conclusion, t.conclusion);
        return;
    }
    // Clicking the organ of the template being edited keeps the typed texts.
    const QString organ = index.data().toString();
    // Compared without spaces: with current organ "X" and the organ box showing "X", clicking X
    // again leaves the boxes untouched.
    if (organ == m_currentOrgan && spaceless(m_boxes.organ) == organ)
        return;
    // Any other organ becomes current with no disease, and the disease and text boxes are emptied.
    m_currentOrgan = organ;
    m_currentDisease.clear();
    m_boxes.organ->setText(organ);
    m_boxes.disease->clear();
    m_boxes.description->clear();
    m_boxes.conclusion->clear();
}

void TemplatePane::confirm()
{
    if (editing())
        saveTemplate();
    else
        insertTemplate();
}

void TemplatePane::insertTemplate()
{
    // Trailing spaces are trimmed from both texts before they reach the report.
    m_hooks.insert(trimTrailingSpaces(m_boxes.description->toPlainText()),
                   trimTrailingSpaces(m_boxes.conclusion->toPlainText()));
}

void TemplatePane::saveTemplate()
{
    // Names are normalised with storedName; an empty result shows a message, and nothing is saved
    // or changed.
    const QString organ = PersonalText::storedName(m_boxes.organ->text());
    if (organ.isEmpty()) {
        message(PersonalCaptions::emptyOrgan());
        return;
    }
    const QString disease = PersonalText::storedName(m_boxes.disease->text());
    if (disease.isEmpty()) {
        message(PersonalCaptions::emptyDisease());
        return;
    }
    m_currentOrgan = organ;
    m_currentDisease = disease;
    const QString description = m_boxes.description->toPlainText();
    const QString conclusion = m_boxes.conclusion->toPlainText();
    // The store gets the texts as typed, while the other view receives them trimmed.
    m_store.save(organ, disease, description, conclusion);
    loadTree();
    // The tree is refilled, so the saved organ is found again by name and expanded.
    m_parts.tree->expand(find(organ));
    m_boxes.organ->setText(organ);
    m_boxes.disease->setText(disease);
    if (TemplatePane *other = m_hooks.other())
        other->otherSaved(organ, disease, trimTrailingSpaces(description), trimTrailingSpaces(conclusion));
}

void TemplatePane::otherSaved(const QString &organ, const QString &disease, const QString &description,
                              const QString &conclusion)
{
    loadTree();
    // The other view's texts are taken only when this view's boxes name the same organ and
    // disease, after trimming.
    if (m_boxes.organ->text().trimmed() != organ || m_boxes.disease->text().trimmed() != disease)
        return;
    m_boxes.organ->setText(organ);
    m_boxes.disease->setText(disease);
    m_boxes.description->setPlainText(description);
    m_boxes.conclusion->setPlainText(conclusion);
}

void TemplatePane::restore()
{
    m_boxes.organ->setText(m_currentOrgan);
    m_boxes.disease->setText(m_currentDisease);
    // Without both current names, t stays default-constructed and is shown as such.
    PersonalText::TemplateTexts t;
    if (!m_currentOrgan.isEmpty() && !m_currentDisease.isEmpty())
        t = m_store.read(m_currentOrgan, m_currentDisease);
    showStored(m_boxes.description, t.description);
    showStored(m_boxes.conclusion, t.conclusion);
}

void TemplatePane::renameEdited(const QModelIndex &index, const QString &text)
{
    // An empty child in the rename origin means the organ row itself was renamed.
    const QString organ = renameOrigin().top;
    const QString disease = renameOrigin().child;
    const RenameOutcome outcome = disease.isEmpty() ? m_store.renameOrgan(organ, text)
                                                    : m_store.renameDisease(organ, disease, text);
    // A name clash shows a message; any other outcome that is not Renamed returns silently and
    // leaves everything as it was.
    if (outcome == RenameOutcome::Conflict) {
        message(disease.isEmpty() ? PersonalCaptions::organTaken() : PersonalCaptions::diseaseTaken());
        return;
    }
    if (outcome != RenameOutcome::Renamed)
        return;
    // The tree row and m_organs take the storedName form of the typed text, which is the form the
    // store keeps.
    const QString newName = PersonalText::storedName(text);
    m_model->itemFromIndex(index)->setText(newName);
    if (disease.isEmpty())
        m_organs.replace(PersonalNames::indexOf(m_organs, organ), newName);
    followRename(organ, disease, newName);
    // The other view would otherwise show a name the file no longer has.
    if (TemplatePane *other = m_hooks.other())
        other->otherRenamed(organ, disease, newName);
}

// The boxes follow the rename only while they show the renamed item (compared without spaces), and
// the current names follow only while they match it.
void TemplatePane::followRename(const QString &organ, const QString &disease, const QString &newName)
{
    if (disease.isEmpty()) {
        if (spaceless(m_boxes.organ) == organ)
            m_boxes.organ->setText(newName);
        if (m_currentOrgan == organ)
            m_currentOrgan = newName;
        return;
    }
    if (spaceless(m_boxes.organ) == organ && spaceless(m_boxes.disease) == disease)
        m_boxes.disease->setText(newName);
    if (m_currentOrgan == organ && m_currentDisease == disease)
        m_currentDisease = newName;
}

void TemplatePane::otherRenamed(const QString &organ, const QString &disease, const QString &newName)
{
    // The tree is refilled first, so it shows the new name before the boxes follow.
    loadTree();
    followRename(organ, disease, newName);
}

void TemplatePane::otherChanged()
{
    // Forgetting the current template makes a later restore show empty boxes.
    loadTree();
    m_currentOrgan.clear();
    m_currentDisease.clear();
}

void TemplatePane::markItem(const QModelIndex &index)
{
    // Stores the store's mark for the item; moveOnto consumes it.
    m_mark = index.parent().isValid() ? m_store.markDisease(index.parent().data().toString(), index.data().toString())
                                      : m_store.markOrgan(index.data().toString());
}

void TemplatePane::moveOnto(const QModelIndex &target, MovePlace place)
{
    const bool disease = target.parent().isValid();
    const QString organ = disease ? target.parent().data().toString() : target.data().toString();
    const QString name = disease ? target.data().toString() : QString();
    const MoveOutcome outcome = m_store.move(m_mark, organ, name, place);
    // The mark is cleared after every move attempt, so each move needs a new mark.
    m_mark.clear();
    // Any outcome with message text is shown, including a successful one.
    if (const QString text = PersonalCaptions::moveMessage(outcome); !text.isEmpty())
        message(text);
    if (outcome != MoveOutcome::Moved)
        return;
    loadTree();
    if (TemplatePane *other = m_hooks.other())
        other->otherChanged();
    // After the refill the target is found again by its names, and for a disease target its organ
    // is expanded so the selection is visible.
    const QModelIndex again = find(organ, name);
    if (disease)
        m_parts.tree->expand(again.parent());
    select(again);
}

void TemplatePane::removeItem(const QModelIndex &index)
{
    const bool disease = index.parent().isValid();
    const QString organ = disease ? index.parent().data().toString() : index.data().toString();
    const QString name = disease ? index.data().toString() : QString();
    // An organ takes all its templates with it and there is no undo: asked,
    // 否 the default. A single template goes at once.
    const int templates = disease ? 0 : m_model->rowCount(index);
    if (templates > 0
        && !m_prompt.question(QStringLiteral("询问"), PersonalCaptions::deleteOrganQuestion(organ, templates),
                              UserPrompt::Icon::None, true))
        return;
    // When the store refuses, the tree and boxes stay unchanged.
    if (!(disease ? m_store.removeDisease(organ, name) : m_store.removeOrgan(organ)))
        return;
    m_filling = true;
    m_model->removeRow(index.row(), index.parent());
    m_filling = false;
    if (!disease) {
        m_organs.removeAt(PersonalNames::indexOf(m_organs, organ));
        // The boxes are cleared only when they show the removed organ or template.
        if (spaceless(m_boxes.organ) == organ) {
            m_boxes.organ->clear();
            m_boxes.disease->clear();
            m_boxes.description->clear();
            m_boxes.conclusion->clear();
        }
    } else if (spaceless(m_boxes.organ) == organ && spaceless(m_boxes.disease) == name) {
        m_boxes.disease->clear();
        m_boxes.description->clear();
        m_boxes.conclusion->clear();
    }
    if (TemplatePane *other = m_hooks.other())
        other->otherChanged();
}

// Each expanded organ gets the closed-folder icon and is collapsed, with m_filling raised
// throughout.
void TemplatePane::collapseOrgans()
{
    m_filling = true;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex organ = m_model->index(r, 0);
        if (m_parts.tree->isExpanded(organ)) {
            m_model->itemFromIndex(organ)->setIcon(PersonalIcons::closedFolder());
            m_parts.tree->collapse(organ);
        }
    }
    m_filling = false;
}
