// Read access to the machine registry, kept in a file of the registry export
// format ("Windows Registry Editor Version 5.00").
#pragma once

#include "SysUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

using HKEY = std::uintptr_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;

// Registry data types.
enum : int {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

// Where the machine registry file is: the environment variable
// PATCH48136_REGISTRY when set, else /etc/patch_48136/registry.reg.
QString MachineRegistryPath();

// The text of UTF-16LE bytes, as Windows keeps strings; an odd last byte is left out.
QString FromUtf16LE(QByteArrayView Bytes);

struct TRegistryValue
{
    QString Name;  // empty for the default value ("@")
    int DataType = REG_NONE;
    QByteArray Data;  // as Windows holds it: strings in UTF-16LE with their NUL
};

class TRegistry
{
public:
    TRegistry() = default;
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY RootKey() const { return FRootKey; }
    // Also closes the open key.
    void SetRootKey(HKEY Value);

    // Opens Key of the root key (or, without a leading "\", below the open key)
    // for reading. False when there is no such key. Reads the registry file at
    // that moment; a file that cannot be read or parsed raises ERegistryException
    // naming the file (and the line). Only a regular file of at most 16 MB is read.
    bool OpenKeyReadOnly(const QString &Key);
    void CloseKey();
    QString CurrentPath() const { return FCurrentPath; }

    bool ValueExists(const QString &Name) const;
    // The text of a string or expandable string value up to its first NUL; an
    // empty text for a missing value or one without data. Raises
    // ERegistryException for data of another type or data that cannot be read.
    QString ReadString(const QString &Name) const;
    // The value Name as the registry holds it (type and raw data), or none
    // when there is no such value.
    std::optional<TRegistryValue> ReadValue(const QString &Name) const;

private:
    const TRegistryValue *FindValue(const QString &Name) const;

    HKEY FRootKey = HKEY_CURRENT_USER;
    bool FOpen = false;
    QString FCurrentPath;
    QHash<QString, TRegistryValue> FValues;  // by case-folded name
};
