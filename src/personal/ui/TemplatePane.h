#pragma once

#include "PersonalPane.h"
#include "PersonalTemplateStore.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;

// The page "个人模板" of one view: the template tree and its four boxes.
class TemplatePane : public PersonalPane
{
    Q_OBJECT

public:
    struct Boxes
    {
        QLineEdit *organ;
        QLineEdit *disease;
        QPlainTextEdit *description;
        QPlainTextEdit *conclusion;
    };
    struct Hooks
    {
        // Appends description and conclusion to the report being written.
        std::function<void(const QString &, const QString &)> insert = [](const QString &, const QString &) {};
        // The other view's page, when it is present.
        std::function<TemplatePane *()> other = [] { return nullptr; };
    };

    TemplatePane(const QString &path, Parts parts, Boxes boxes, const QString &menuName, UserPrompt &prompt,
                 QObject *parent = nullptr);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    void loadTree() override;
    const QStringList &organList() const { return m_organs; }
    QString currentOrgan() const { return m_currentOrgan; }
    QString currentDisease() const { return m_currentDisease; }

    // CollapseTemplateOrgans for this view's tree.
    void collapseOrgans();

    // The other view saved a template: refill, and take its texts when this
    // view's boxes show the same template.
    void otherSaved(const QString &organ, const QString &disease, const QString &description,
                    const QString &conclusion);
    // The other view renamed an item: refill, and follow the new name.
    void otherRenamed(const QString &organ, const QString &disease, const QString &newName);
    // The other view moved or deleted: refill and forget the current template.
    void otherChanged();

protected:
    void selectItem(const QModelIndex &index) override;
    void confirm() override;
    void restore() override;
    void renameEdited(const QModelIndex &index, const QString &text) override;
    void markItem(const QModelIndex &index) override;
    void moveOnto(const QModelIndex &target, MovePlace place) override;
    void removeItem(const QModelIndex &index) override;

private:
    void insertTemplate();
    void saveTemplate();
    void followRename(const QString &organ, const QString &disease, const QString &newName);
    QModelIndex find(const QString &organ, const QString &disease = QString()) const;

    PersonalTemplateStore m_store;
    Boxes m_boxes;
    Hooks m_hooks;
    QStringList m_organs;
    QString m_currentOrgan;
    QString m_currentDisease;
};
