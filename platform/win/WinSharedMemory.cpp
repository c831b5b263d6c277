// Named shared memory of the user's session over POSIX shared memory objects.
#include "WinSharedMemory.h"

#include "WinSession.h"

#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TMappingEntry
{
    int Fd = -1;
    bool Writable = false;
    bool Creator = false;  // unlinks the name when closed
    QByteArray ShmName;
};

QHash<HANDLE, TMappingEntry> &Mappings()
{
    static QHash<HANDLE, TMappingEntry> mappings;
    return mappings;
}

QHash<const void *, std::size_t> &Views()
{
    static QHash<const void *, std::size_t> views;
    return views;
}

// Named objects belong to the session that the windows live in: the runtime
// directory, known by its device and inode. Empty when it is not safe.
QByteArray ShmName(const QByteArray &Name)
{
    struct stat st
    {
    };
    if (RuntimeDirectory(&st).isEmpty())
        return QByteArray();
    return "/patch_48136-" + QByteArray::number(geteuid()) + '-' + QByteArray::number(quint64(st.st_dev), 16) + '-'
           + QByteArray::number(quint64(st.st_ino), 16) + '-' + Name.toHex();
}

// An object another user made, or one others may read, is not ours to use.
bool IsPrivateObject(int Fd)
{
    struct stat st
    {
    };
    return fstat(Fd, &st) == 0 && IsUsersAlone(st);
}

HANDLE AddMapping(int Fd, bool Writable, bool Creator, const QByteArray &ShmName)
{
    const HANDLE handle = NewHandle();
    Mappings().insert(handle, TMappingEntry{Fd, Writable, Creator, ShmName});
    return handle;
}

// Opens an existing object for writing, made exactly Size bytes. One left by
// a process that ended before closing it keeps its name on this system; the
// receiver reads the object as the buffer, so nothing of the old one may stay
// after it.
int OpenExistingForWriting(const QByteArray &ShmName, off_t Size)
{
    const int fd = shm_open(ShmName.constData(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (!IsPrivateObject(fd) || ftruncate(fd, Size) != 0) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

}

HANDLE CreateFileMappingA(HANDLE File, void *, quint32 Protect, quint32 SizeHigh, quint32 SizeLow, const QByteArray &Name)
{
    const quint64 size = (quint64(SizeHigh) << 32) | SizeLow;
    if (File != INVALID_HANDLE_VALUE || Protect != PAGE_READWRITE || Name.isEmpty() || size == 0
        || size > quint64(std::numeric_limits<off_t>::max()))
        return 0;
    const QByteArray name = ShmName(Name);
    if (name.isEmpty())
        return 0;
    // Create, or else open the existing one; again when it went in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // fchmod: a umask may have taken the user's own bits.
            if (fchmod(fd, 0600) != 0 || ftruncate(fd, off_t(size)) != 0) {
                close(fd);
                shm_unlink(name.constData());
                return 0;
            }
            return AddMapping(fd, true, true, name);
        }
        if (errno != EEXIST)
            return 0;
        // An object of ours left by a process that ended without closing it:
        // this handle takes it over, so closing it removes the name at last.
        fd = OpenExistingForWriting(name, off_t(size));
        if (fd >= 0)
            return AddMapping(fd, true, true, name);
        if (errno != ENOENT)
            return 0;
    }
    return 0;
}

HANDLE OpenFileMappingA(quint32 Access, bool, const QByteArray &Name)
{
    const bool write = Access & FILE_MAP_WRITE;
    if (Name.isEmpty() || !(write || (Access & FILE_MAP_READ)))
        return 0;
    const QByteArray name = ShmName(Name);
    if (name.isEmpty())
        return 0;
    const int fd = shm_open(name.constData(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    if (!IsPrivateObject(fd)) {
        close(fd);
        return 0;
    }
    return AddMapping(fd, write, false, name);
}

void *MapViewOfFile(HANDLE Mapping, quint32 Access, quint32 OffsetHigh, quint32 OffsetLow, std::size_t Bytes)
{
    const auto it = Mappings().constFind(Mapping);
    if (it == Mappings().cend())
        return nullptr;
    const bool write = Access & FILE_MAP_WRITE;
    if (!(write || (Access & FILE_MAP_READ)) || (write && !it->Writable))
        return nullptr;
    const quint64 offset = (quint64(OffsetHigh) << 32) | OffsetLow;
    struct stat st
    {
    };
    if (offset % quint64(sysconf(_SC_PAGESIZE)) != 0 || fstat(it->Fd, &st) != 0 || offset > quint64(st.st_size))
        return nullptr;
    // Touching memory past the object's end would kill the process: such views are refused.
    const quint64 available = quint64(st.st_size) - offset;
    const quint64 bytes = Bytes == 0 ? available : Bytes;
    if (bytes == 0 || bytes > available)
        return nullptr;
    void *view = mmap(nullptr, std::size_t(bytes), write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, it->Fd,
                      off_t(offset));
    if (view == MAP_FAILED)
        return nullptr;
    Views().insert(view, std::size_t(bytes));
    return view;
}

bool UnmapViewOfFile(const void *View)
{
    const auto it = Views().find(View);
    if (it == Views().end())
        return false;
    munmap(const_cast<void *>(View), it.value());
    Views().erase(it);
    return true;
}

bool CloseHandle(HANDLE Object)
{
    const auto it = Mappings().find(Object);
    if (it == Mappings().end())
        return false;
    close(it->Fd);
    if (it->Creator)
        shm_unlink(it->ShmName.constData());
    Mappings().erase(it);
    return true;
}
