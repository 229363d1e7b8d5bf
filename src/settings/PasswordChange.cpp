/*
 * Checks the old password first, then compares the two new entries after the same
 * LoginController::normalise, and only then stores the new one. The first failing step returns its
 * SettingsMessages::Password outcome, so a wrong old password is reported even when the new
 * entries also differ.
 */
#include "PasswordChange.h"

#include "LoginController.h"

namespace PasswordChange {

SettingsMessages::Password change(LoginController &login, const QString &oldText, const QString &newText,
                                  const QString &againText)
{
    if (!login.checkPassword(LoginController::normalise(oldText)))
        return SettingsMessages::Password::WrongOld;
    const QString password = LoginController::normalise(newText);
    if (password != LoginController::normalise(againText))
        return SettingsMessages::Password::Mismatch;
    // An empty new password means the workstation has none.
    if (!login.setPassword(password))
        return SettingsMessages::Password::Failed;
    return SettingsMessages::Password::Changed;
}

} // namespace PasswordChange
