#pragma once

#include "SettingsLists.h"
#include "UserPrompt.h"

#include <QString>

// The messages of the settings page with their titles and icons.
namespace SettingsMessages {

struct Message
{
    QString title;
    QString text;
    UserPrompt::Icon icon = UserPrompt::Icon::None;
    bool isEmpty() const { return text.isEmpty(); }
};

// What each list edit says; an empty message says nothing.
Message examiningDoctor(SettingsLists::Outcome outcome);
Message department(SettingsLists::Outcome outcome);
Message referringDoctor(SettingsLists::Outcome outcome);

Message title(bool set);
Message mark(bool set);

enum class Password { WrongOld, Mismatch, Changed, Failed };
Message password(Password outcome);

// A setting that could not be written to the settings file at path.
Message notSaved(const QString &path);
// The settings file cannot be used at all (a folder, a link to nothing).
Message unusable(const QString &path);

} // namespace SettingsMessages
