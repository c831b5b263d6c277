// The query debug viewer.
#include "OracleQueryDebug.h"

TDebugQueryInfo *PreviousQueryInfo = nullptr;
bool CopyToClipboardChecked = false;

void ShowQueryDebug(TOracleQuery *, bool)
{
}
