// The component pack's registry reader.
#include "OracleRegistry.h"

#include "WinCodePage.h"

namespace {

// The pack reads through a buffer of this many bytes, the NUL included.
constexpr qsizetype BufferSize = 257;

// The whole value as the buffer receives it: strings in Windows-1251, other data as it is.
QByteArray AnsiData(const TRegistryValue &Value)
{
    switch (Value.DataType) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: return ToAnsi(FromUtf16LE(Value.Data));
    default: return Value.Data;
    }
}

}

QString ReadRegistryString(HKEY Root, const QString &Key, const QString &Name)
{
    std::optional<TRegistryValue> value;
    try {
        TRegistry registry;
        registry.SetRootKey(Root);
        if (!registry.OpenKeyReadOnly(Key))
            return QString();
        value = registry.ReadValue(Name);
    } catch (const ERegistryException &) {
        // The pack's reader never raises: a registry that cannot be read holds nothing for it.
        return QString();
    }
    if (!value)
        return QString();
    // The whole value must fit, a closing NUL included: a later item of a
    // multi-string or data past an inner NUL count as well.
    const QByteArray data = AnsiData(*value);
    const qsizetype nul = data.indexOf('\0');
    if (data.size() + (nul < 0 ? 1 : 0) > BufferSize)
        return QString();
    return FromAnsi(nul < 0 ? data : data.left(nul));
}
