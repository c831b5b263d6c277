// The user's runtime directory and the handle numbers of windows and shared memory.
#include "WinSession.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

quintptr LastHandle = 0;

bool IsPrivateDirectory(const QByteArray &Path, struct stat *Info)
{
    struct stat st
    {
    };
    if (!Info)
        Info = &st;
    return lstat(Path.constData(), Info) == 0 && S_ISDIR(Info->st_mode) && IsUsersAlone(*Info);
}

}

bool IsUsersAlone(const struct stat &Info)
{
    return Info.st_uid == geteuid() && (Info.st_mode & 077) == 0;
}

bool MakePrivateDirectory(const QByteArray &Path, struct stat *Info)
{
    if (mkdir(Path.constData(), 0700) == 0)
        chmod(Path.constData(), 0700);  // a umask may have taken the user's own bits
    else if (errno != EEXIST)
        return false;
    return IsPrivateDirectory(Path, Info);
}

QByteArray RuntimeDirectory(struct stat *Info)
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray dir = xdg.startsWith('/') ? xdg + "/patch_48136" : "/tmp/patch_48136-" + QByteArray::number(geteuid());
    return MakePrivateDirectory(dir, Info) ? dir : QByteArray();
}

quintptr NewHandle()
{
    return ++LastHandle;
}
