// The schema user's password: the deployment's settings, the logon number and the derivation.
#include "LogonPassword.h"

#include "RegularFile.h"
#include "SysUtils.h"
#include "VclMath.h"

#include <QSettings>

#include <cmath>
#include <limits>

namespace {

const QString DefaultSettingsPath = QStringLiteral("/etc/patch_48136/settings.ini");
const char *const SettingsPathVariable = "PATCH48136_SETTINGS";
const QString Group = QStringLiteral("Logon");
// Five short keys; anything near this size is not the settings file.
constexpr qint64 MaxSettingsFileSize = 1024 * 1024;

// The values are secrets: a message names where the setting is, never what it holds.
Exception SettingError(const QString &File, const QString &Key, const QString &Problem)
{
    const QString KeyWord = Key.contains(u',') ? QStringLiteral("ключі") : QStringLiteral("ключ");
    const QString Where = File.isEmpty() ? QStringLiteral("розділ [%1], %2 %3").arg(Group, KeyWord, Key)
                                         : QStringLiteral("файл \"%1\", розділ [%2], %3 %4").arg(File, Group, KeyWord, Key);
    return Exception(QStringLiteral("Хибне налаштування: %1: %2.").arg(Where, Problem));
}

QString SettingsPath()
{
    const QString Path = qEnvironmentVariable(SettingsPathVariable);
    // A variable that is set but empty counts as unset.
    return Path.isEmpty() ? DefaultSettingsPath : Path;
}

class TSettingsReader
{
public:
    // The file is looked at before QSettings opens it, which would block on a FIFO.
    explicit TSettingsReader(const QString &Path) : FPath(Readable(Path)), FSettings(Path, QSettings::IniFormat)
    {
        if (FSettings.status() != QSettings::NoError)
            throw CannotRead(Path);
    }

    qint64 Integer(const QString &Key, qint64 Min, qint64 Max)
    {
        const QString Text = Value(Key);
        bool Ok = IsPlainDecimal(Text, false);
        const qint64 Result = Ok ? Text.toLongLong(&Ok) : 0;
        if (!Ok || Result < Min || Result > Max)
            throw SettingError(FPath, Key, QStringLiteral("потрібне ціле число від %1 до %2").arg(Min).arg(Max));
        return Result;
    }

    long double Extended(const QString &Key)
    {
        try {
            return StrToFloatDot(Value(Key));
        } catch (const EConvertError &) {
            throw SettingError(FPath, Key, QStringLiteral("потрібне десяткове число з крапкою"));
        }
    }

    float Single(const QString &Key)
    {
        const float Result = static_cast<float>(Extended(Key));
        // A finite number too large for a float becomes infinite in the cast: 1e39 is refused
        // here, 1e38 passes.
        if (std::isinf(Result))
            throw SettingError(FPath, Key, QStringLiteral("число поза межами одинарної точності"));
        return Result;
    }

    const QString &Path() const { return FPath; }

private:
    static Exception CannotRead(const QString &Path)
    {
        return Exception(QStringLiteral("Не вдалося прочитати файл налаштувань \"%1\".").arg(Path));
    }

    // Path, when a regular file of a settings file's size is there.
    static const QString &Readable(const QString &Path)
    {
        const TFileBytes File = ReadRegularFile(Path, MaxSettingsFileSize);
        if (File.Missing || !File.Error.isEmpty())
            throw CannotRead(Path);
        return Path;
    }

    // The raw text: QSettings' own number conversion would follow the locale.
    QString Value(const QString &Key)
    {
        const QString Name = Group + QLatin1Char('/') + Key;
        if (!FSettings.contains(Name))
            throw SettingError(FPath, Key, QStringLiteral("відсутній"));
        const QVariant Raw = FSettings.value(Name);
        // A value with a comma comes back as a list.
        return Raw.typeId() == QMetaType::QString ? Raw.toString() : QString();
    }

    QString FPath;
    QSettings FSettings;
};

}  // namespace

TLogonSettings LoadLogonSettings()
{
    TSettingsReader Reader(SettingsPath());
    TLogonSettings Result;
    Result.LogonInteger = static_cast<qint32>(Reader.Integer(
        QStringLiteral("IntegerPart"), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    // The fractional digits of the logon number: a sign there makes no number.
    Result.LogonFraction = Reader.Integer(QStringLiteral("FractionPart"), 0, std::numeric_limits<qint64>::max());
    Result.Base = Reader.Extended(QStringLiteral("Base"));
    Result.Subtrahend = Reader.Single(QStringLiteral("Subtrahend"));
    Result.Divisor = Reader.Single(QStringLiteral("Divisor"));
    Result.File = Reader.Path();
    // Settings that give no password are reported with the others, before any logon.
    DerivePassword(LogonNumber(Result), Result);
    return Result;
}

long double LogonNumber(const TLogonSettings &Settings)
{
    if (Settings.LogonFraction < 0)
        throw SettingError(Settings.File, QStringLiteral("FractionPart"), QStringLiteral("потрібне невід'ємне ціле число"));
    return StrToFloatDot(QString::number(Settings.LogonInteger) + QLatin1Char('.')
                         + QString::number(Settings.LogonFraction));
}

QString DerivePassword(long double LogonValue, const TLogonSettings &Settings)
{
    if (Settings.Divisor == 0)
        throw SettingError(Settings.File, QStringLiteral("Divisor"), QStringLiteral("дільник не може дорівнювати нулю"));
    qint64 Rounded = 0;
    try {
        Rounded = RoundHalfEven(Power(Settings.Base, LogonValue) - static_cast<long double>(Settings.Subtrahend));
    } catch (const EInvalidOp &) {
        // An overflowing power, or a negative base with a fractional exponent.
        throw SettingError(Settings.File, QStringLiteral("Base, IntegerPart, FractionPart, Subtrahend"),
                           QStringLiteral("з цих чисел пароль не обчислюється"));
    }
    return FloatToStr(static_cast<long double>(Rounded) / static_cast<long double>(Settings.Divisor));
}
