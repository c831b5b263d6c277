// The computer name and the tick count on Linux.
#include "WinBase.h"

#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

TTickCountSource TickCountSource = nullptr;

}

bool GetComputerNameA(char *Buffer, quint32 *Size)
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return false;
    const quint32 length = quint32(std::strlen(name));
    if (*Size < length + 1) {
        *Size = length + 1;
        return false;
    }
    std::memcpy(Buffer, name, length + 1);
    *Size = length;
    return true;
}

quint32 GetTickCount()
{
    if (TickCountSource)
        return TickCountSource();
    // The boot-time clock counts suspended time too, as the Windows tick count does.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const quint64 ms = quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u;
    return quint32(ms);
}

void SetTickCountSource(TTickCountSource Source)
{
    TickCountSource = Source;
}
