// The connect aliases of tnsnames.ora, for the logon dialog's list.
#pragma once

#include <QString>
#include <QStringList>

namespace TnsNames {

// The aliases of tnsnames.ora in $TNS_ADMIN, else in $ORACLE_HOME/network/admin.
QStringList Aliases();
// The aliases of File and the files it includes, first spelling of each name, in file order.
// A file that is missing, unreadable or not a regular file adds nothing; a malformed one,
// or a malformed include, gives no aliases at all. Nothing here raises.
QStringList AliasesOf(const QString &File);

}
