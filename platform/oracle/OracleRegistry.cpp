// The component pack's registry reader.
#include "OracleRegistry.h"

QString ReadRegistryString(HKEY, const QString &, const QString &)
{
    return QString();
}
