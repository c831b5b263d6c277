// Fuzz target: the settings file and the password derived from it.
#include "FuzzSupport.h"
#include "LogonPassword.h"
#include "SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TFuzzFile file("PATCH48136_SETTINGS", FuzzBytes(Data, Size));
    try {
        const TLogonSettings settings = LoadLogonSettings();
        DerivePassword(LogonNumber(settings), settings);
    } catch (const Exception &) {
        // A file that cannot be read, a missing or malformed key, a number out of range.
    }
    return 0;
}
