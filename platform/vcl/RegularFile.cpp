// Reading a deployment file whole, refusing anything at its path that is not a regular file.
#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int Code)
{
    return QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(Code)));
}

const QString NotRegular = QStringLiteral("is not a regular file");

}

TFileBytes ReadRegularFile(const QString &Path, qint64 MaxBytes)
{
    TFileBytes result;
    const QByteArray name = QFile::encodeName(Path);
    struct stat st
    {
    };
    // Looked at before opening: opening a FIFO or a device can already block or act.
    if (stat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            result.Missing = true;
        else
            result.Error = SystemError(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.Error = NotRegular;
        return result;
    }
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.Error = SystemError(errno);
        return result;
    }
    // Something else may have been put there in between.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        result.Error = NotRegular;
        return result;
    }
    // Read to the end rather than trust the size: some files report none, and a file may grow.
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.Error = SystemError(errno);
            break;
        }
        if (got == 0)
            break;
        if (result.Bytes.size() + got > MaxBytes) {
            result.Error = QStringLiteral("is larger than %1 bytes").arg(MaxBytes);
            break;
        }
        result.Bytes.append(buffer, got);
    }
    close(fd);
    if (!result.Error.isEmpty())
        result.Bytes.clear();
    return result;
}
