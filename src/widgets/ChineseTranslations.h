#pragma once

class QCoreApplication;

// Qt's own texts (standard dialogs, their buttons, the context menu of every
// text box) in Simplified Chinese, from Qt's zh_CN catalogue.
namespace ChineseTranslations {

// False when the catalogue is not installed (package qt6-translations-l10n);
// Qt's texts then stay English.
bool install(QCoreApplication *app);

} // namespace ChineseTranslations
