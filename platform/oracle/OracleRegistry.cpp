// The component pack's registry reader.
#include "OracleRegistry.h"

#include "WinUser.h"

namespace {

// The pack reads through a buffer of this many bytes, the NUL included.
constexpr qsizetype BufferSize = 257;

QByteArray AnsiText(const TRegistryValue &Value)
{
    switch (Value.DataType) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(Value.Data.constData()), Value.Data.size() / 2);
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        return ToAnsi(text);
    }
    default: {
        const qsizetype nul = Value.Data.indexOf('\0');
        return nul < 0 ? Value.Data : Value.Data.left(nul);
    }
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
    const QByteArray text = AnsiText(*value);
    return text.size() + 1 > BufferSize ? QString() : FromAnsi(text);
}
