#include "program_runner_qt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace tallux {

int ErrnoFromProcessError(const QString& message) {
    // QProcess reports the system's own text for the errno of the failed
    // exec; the same text, in the same language, comes from strerror here.
    for (int e : {ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG, EACCES, EPERM, EISDIR, ENOEXEC, ELIBBAD, ENOMEM, EAGAIN,
                  E2BIG, ETXTBSY}) {
        const QString text = QString::fromLocal8Bit(std::strerror(e));
        if (message.endsWith(text)) return e;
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
