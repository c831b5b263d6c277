// The component pack's registry reader.
#pragma once

#include "Registry.h"

#include <QString>

// The text of value Name (empty: the default value) of Key under Root, up to
// its first NUL, read through a 257-byte buffer. Empty when the key cannot be
// opened, the value cannot be read, or its text does not fit the buffer. The
// value's registry type is not looked at.
QString ReadRegistryString(HKEY Root, const QString &Key, const QString &Name);
