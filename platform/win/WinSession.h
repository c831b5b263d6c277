// What windows and shared memory of the hand-over share: the user's runtime
// directory, which only the user may reach, and the numbering of their handles.
#pragma once

#include <QByteArray>
#include <QtGlobal>

struct stat;

// Owned by the user, and nobody else may read, write or enter it.
bool IsUsersAlone(const struct stat &Info);

// Creates Path for the user alone unless something is there already; false
// when what is there is not a directory that only the user can reach. Info,
// when given, receives what was checked.
bool MakePrivateDirectory(const QByteArray &Path, struct stat *Info = nullptr);

// Where the windows live ($XDG_RUNTIME_DIR/patch_48136, else
// /tmp/patch_48136-<uid>); empty when the directory is missing and cannot be
// made, or another user could reach it. Info, when given, receives what was checked.
QByteArray RuntimeDirectory(struct stat *Info = nullptr);

// Window and mapping handles come from one counter, so one is never taken for the other.
quintptr NewHandle();
