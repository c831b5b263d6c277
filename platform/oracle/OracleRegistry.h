// The component pack's registry reader.
#pragma once

#include "Registry.h"

#include <QString>

// The text of value Name (empty: the default value) of Key under Root, up to
// its first NUL, read through a 257-byte buffer. Empty when the key cannot be
// opened, the value cannot be read, or the whole value does not fit the
// buffer (in Windows-1251, with a NUL to close it). Any type of value is read: strings
// give their text, other data its raw bytes taken as Windows-1251 text. A
// registry file that cannot be read or parsed gives an empty text too.
QString ReadRegistryString(HKEY Root, const QString &Key, const QString &Name);
