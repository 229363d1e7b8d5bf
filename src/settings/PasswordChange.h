#pragma once

#include "SettingsMessages.h"

class LoginController;

// The password change of the settings page: the old password must be the
// current one and the new one typed twice alike. Each box is read with
// full-width characters made half-width and every blank removed.
namespace PasswordChange {

SettingsMessages::Password change(LoginController &login, const QString &oldText, const QString &newText,
                                  const QString &againText);

} // namespace PasswordChange
