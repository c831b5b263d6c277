// Fuzz target: the Windows command-line splitter, on a registered start command.
#include "FuzzSupport.h"
#include "WinUser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // Both ways the program gets a command line: UTF-8 text and Windows-1251 bytes.
    const QByteArray bytes = FuzzBytes(Data, Size);
    SplitCommandLine(QString::fromUtf8(bytes));
    SplitCommandLine(FromAnsi(bytes));
    return 0;
}
