// What the system takes from the operating system's base services: the
// computer name and the tick count.
#pragma once

#include <QtGlobal>

// As Windows' GetComputerNameA: copies the computer name (the host name, in
// the local 8-bit encoding) and a NUL into Buffer, whose size *Size gives in
// bytes, and sets *Size to the name's length. When the name and its NUL do not
// fit, returns false, leaves Buffer unchanged and sets *Size to the size
// needed. The name has at most 255 bytes. False, with Buffer and *Size
// unchanged, when the system cannot tell its name.
bool GetComputerNameA(char *Buffer, quint32 *Size);

// Milliseconds since the system started, 32-bit, wrapping after about 49.7 days.
quint32 GetTickCount();

// For tests: a source that GetTickCount returns from instead (nullptr: the system's).
using TTickCountSource = quint32 (*)();
void SetTickCountSource(TTickCountSource Source);
