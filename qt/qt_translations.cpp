/*
 * Puts two Qt translation catalogues on the application, the system's Swedish one and the
 * program's own from its resources. Once either is installed, later calls load nothing and only
 * repeat whether the program's own is there; while neither is, a call tries both again.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tallux::qt {

bool InstallSwedishQtTexts() {
    static QTranslator* installed = nullptr;
    static QTranslator* own = nullptr;
    if (installed || own) return own != nullptr;
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    auto* system = new QTranslator(QCoreApplication::instance());
    if (system->load(swedish, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(system);
        installed = system;
    } else {
        delete system;
    }
    // Installed last, so it is asked first.
    auto* extra = new QTranslator(QCoreApplication::instance());
    if (extra->load(":/translations/qt_extra_sv.qm")) {
        QCoreApplication::installTranslator(extra);
        own = extra;
    } else {
        delete extra;
    }
    return own != nullptr;
}

}  // namespace tallux::qt
