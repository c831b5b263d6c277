// Fuzz target: the script splitter, on text as the patch script's lines.
#include "FuzzSupport.h"
#include "OracleScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString text = QString::fromUtf8(FuzzBytes(Data, Size));
    for (const TOracleCommand &command : TOracleScript::SplitCommands(text.split(u'\n')))
        command.Text();
    return 0;
}
