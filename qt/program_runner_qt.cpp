#include "program_runner_qt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <clocale>
#include <locale.h>
#include <cstring>

namespace tallux {

int ErrnoFromProcessError(const QString& message) {
    // QProcess reports the text of the errno of the failed exec: the
    // system's text in the user's language, or for a few common errors
    // Qt's own English one, which is the system's text in the C locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    for (int e : {ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG, EACCES, EPERM, EISDIR, ENOEXEC, ELIBBAD, ENOMEM, EAGAIN,
                  E2BIG, ETXTBSY}) {
        if (message.endsWith(QString::fromLocal8Bit(std::strerror(e)))) return e;
        if (cLocale && message.endsWith(QString::fromLocal8Bit(strerror_l(e, cLocale)))) return e;
    }
    return 0;
}

int QtProgramRunner::start(const std::string& program, const std::vector<std::string>& args) {
    QProcess p;
    p.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
    QStringList list;
    for (const auto& a : args) list << QFile::decodeName(QByteArray::fromStdString(a));
    p.setArguments(list);
    p.setWorkingDirectory(QDir::currentPath());
    qint64 pid = 0;
    if (p.startDetached(&pid)) return kStarted;
    const int e = ErrnoFromProcessError(p.errorString());
    return e ? StartResultForErrno(e) : kStartOtherFailure;
}

}  // namespace tallux
