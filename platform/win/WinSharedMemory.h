// Named shared memory of the user's session, backed by no file of its own.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>

using HANDLE = quintptr;

inline constexpr HANDLE INVALID_HANDLE_VALUE = HANDLE(-1);
inline constexpr quint32 PAGE_READWRITE = 0x04;
inline constexpr quint32 FILE_MAP_WRITE = 0x02;
inline constexpr quint32 FILE_MAP_READ = 0x04;

// Named shared memory backed by no file of its own (File must be
// INVALID_HANDLE_VALUE, Protect PAGE_READWRITE), readable and writable by the
// user only; 0 on failure. Names belong to the runtime directory, as windows
// do: none without a safe one. Creating an existing object opens it (one left
// by an ended process is made exactly the size asked for). The object
// keeps its name until the handle that created it is closed. Objects of
// another user, or that others may reach, are never opened. A view is the
// requested bytes (0: up to the object's end); views past the end are refused.
HANDLE CreateFileMappingA(HANDLE File, void *Security, quint32 Protect, quint32 SizeHigh, quint32 SizeLow,
                          const QByteArray &Name);
HANDLE OpenFileMappingA(quint32 Access, bool InheritHandle, const QByteArray &Name);
void *MapViewOfFile(HANDLE Mapping, quint32 Access, quint32 OffsetHigh, quint32 OffsetLow, std::size_t Bytes);
bool UnmapViewOfFile(const void *View);
bool CloseHandle(HANDLE Object);
