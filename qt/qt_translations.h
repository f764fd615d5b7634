// Qt's own dialogs in Swedish: the file, font, print and page-setup dialogs
// and the standard buttons. The installed Qt catalogue (qt_sv.qm) is older
// than Qt 6's print dialogs; the texts it lacks come with the program.
#pragma once

namespace tallux::qt {

// Installs the catalogues on the application (once); true when the
// program's own catalogue was loaded.
bool InstallSwedishQtTexts();

}  // namespace tallux::qt
