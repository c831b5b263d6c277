// Tests of the settings file, the logon number and the password derivation.
#include "LogonPassword.h"
#include "SysUtils.h"
#include "VclTest.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Environment variable through which the tests point LoadLogonSettings at their own file. The name
// must match the one the loader looks up; with the variable unset, loadDefaultPath expects a fixed
// path instead.
const char *const SettingsVariable = "PATCH48136_SETTINGS";

QString Show(long double Value)
{
    // 21 significant digits tell apart any two long doubles with a 64-bit mantissa, so a failed
    // exact comparison prints a visible difference. Sign, digits, point and exponent fit well
    // within 64 characters.
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.21Lg", Value);
    return QString::fromLatin1(Buffer);
}

// Values are passed in the order of the struct's fields. Base is a long double while Subtrahend
// and Divisor are floats, so 0.1f arrives already rounded to single precision.
TLogonSettings Settings(qint32 Integer, qint64 Fraction, long double Base, float Subtrahend, float Divisor)
{
    return TLogonSettings{Integer, Fraction, Base, Subtrahend, Divisor};
}

// Straight from the formula, with the C library's power and rounding.
QString ReferencePassword(long double LogonValue, const TLogonSettings &S)
{
    // nearbyintl follows the current rounding mode, by default half to even. The float subtrahend
    // is widened before the subtraction, so its single-precision error is kept in the result.
    const long double Rounded = nearbyintl(powl(S.Base, LogonValue) - static_cast<long double>(S.Subtrahend));
    // The cast to qint64 is defined only while the rounded value fits, which limits the rows that
    // may use this reference. The text comes from FloatToStr, so this checks the arithmetic; the
    // formatting is pinned by the literal strings in derivePasswordFixed_data.
    return FloatToStr(static_cast<long double>(static_cast<qint64>(Rounded)) / static_cast<long double>(S.Divisor));
}

// Distinct values, so that a message can be searched for them.
const QList<QPair<QString, QString>> GoodKeys = {
    {QStringLiteral("IntegerPart"), QStringLiteral("31337")}, {QStringLiteral("FractionPart"), QStringLiteral("271828182")},
    {QStringLiteral("Base"), QStringLiteral("1.0001")},       {QStringLiteral("Subtrahend"), QStringLiteral("24.5")},
    {QStringLiteral("Divisor"), QStringLiteral("4.75")},
};

}  // namespace

// Lets QTest carry the struct in a data column and QFETCH take it out again. It has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TLogonSettings)

class TestLogonPassword : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // QTest runs this after every data row, also when a check has failed, so the locale, variable
    // and file of one row never reach the next.
    void cleanup();

    void logonNumber_data();
    void logonNumber();
    void logonNumberRejectsNegativeFraction();
    void derivePasswordFixed_data();
    void derivePasswordFixed();
    void derivePasswordReference_data();
    void derivePasswordReference();
    void derivePasswordOutOfRange();
    void loadGoodFile();
    void loadMissingFile();
    void loadDefaultPath();
    void loadMissingKey_data();
    void loadMissingKey();
    void loadMalformedKey_data();
    void loadMalformedKey();
    void loadNoPassword_data();
    void loadNoPassword();

private:
    // Writes [Logon] with the good keys, Overrides replacing them and Omit
    // left out, and points the settings variable at it.
    void WriteSettings(const QList<QPair<QString, QString>> &Overrides = {}, const QString &Omit = QString());
    // The error LoadLogonSettings raises, or an empty text.
    static QString LoadError();
    // Message names the file and Key, and holds neither BadValue nor a good value.
    void VerifyNamesKey(const QString &Message, const QString &Key, const QString &BadValue) const;

    QTemporaryDir FDir;
    // Set by init before each row. It is both where WriteSettings writes and the path that error
    // messages are expected to contain.
    QString FPath;
};

void TestLogonPassword::init()
{
    QVERIFY(FDir.isValid());
    // Only the name is made here, not the file; loadMissingFile depends on that.
    FPath = FDir.filePath(QStringLiteral("settings.ini"));
}

void TestLogonPassword::cleanup()
{
    // The default locale is global to the process and decides the decimal separator in derived
    // passwords, so a Ukrainian row would otherwise change the rows after it.
    QLocale::setDefault(QLocale::c());
    qunsetenv(SettingsVariable);
    QFile::remove(FPath);
}

void TestLogonPassword::WriteSettings(const QList<QPair<QString, QString>> &Overrides, const QString &Omit)
{
    // The leading comment line, and the spaces written around each equals sign below, make every
    // load test also check that the loader accepts them.
    QString Text = QStringLiteral("; deployment settings\n[Logon]\n");
    for (const auto &[Key, Value] : GoodKeys) {
        QString Written = Value;
        // An override replaces the value in place, so each key is still written once and in the
        // usual order. An override for a key that is not in GoodKeys has no effect.
        for (const auto &[OverKey, OverValue] : Overrides) {
            if (OverKey == Key)
                Written = OverValue;
        }
        if (Key != Omit)
            Text += Key + QStringLiteral(" = ") + Written + QLatin1Char('\n');
    }
    QFile File(FPath);
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Text.toUtf8());
    File.close();
    qputenv(SettingsVariable, FPath.toLocal8Bit());
}

QString TestLogonPassword::LoadError()
{
    // A load that succeeds yields an empty text, which then fails the callers' check for the path,
    // so a missing exception is still noticed. Exceptions of other types pass through and fail the
    // test.
    try {
        LoadLogonSettings();
    } catch (const Exception &E) {
        return E.Message();
    }
    return QString();
}

void TestLogonPassword::VerifyNamesKey(const QString &Message, const QString &Key, const QString &BadValue) const
{
    QVERIFY2(Message.contains(FPath), qPrintable(Message));
    QVERIFY2(Message.contains(Key), qPrintable(Message));
    // Every string contains the empty string, so without this guard a missing key or the row with
    // an empty Base would fail here.
    if (!BadValue.isEmpty())
        QVERIFY2(!Message.contains(BadValue), qPrintable(Message));
    // Checks all good values, so a message about one key may not reveal the value of another
    // either.
    for (const auto &[GoodKey, GoodValue] : GoodKeys)
        QVERIFY2(!Message.contains(GoodValue), qPrintable(Message));
}

void TestLogonPassword::logonNumber_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint32>("integer");
    QTest::addColumn<qint64>("fraction");
    QTest::addColumn<long double>("expected");

    const struct
    {
        const char *Name;
        qint32 Integer;
        qint64 Fraction;
        long double Expected;
    } Rows[] = {
        {"integral", 10, 0, 10.0L},
        {"pi", 3, 14159, 3.14159L},
        // The fraction's digits, not a number of hundredths.
        {"fraction 5", 1, 5, 1.5L},
        {"negative", -2, 75, -2.75L},
        {"largest fraction", 0, 9223372036854775807LL, 0.9223372036854775807L},
        {"largest integer", 2147483647, 5, 2147483647.5L},
        {"smallest integer", -2147483647 - 1, 0, -2147483648.0L},
    };
    for (const auto &Row : Rows) {
        QTest::addRow("%s (C)", Row.Name) << QLocale::c() << Row.Integer << Row.Fraction << Row.Expected;
        QTest::addRow("%s (uk)", Row.Name) << QLocale(QLocale::Ukrainian) << Row.Integer << Row.Fraction << Row.Expected;
    }
}

void TestLogonPassword::logonNumber()
{
    QFETCH(QLocale, locale);
    QFETCH(qint32, integer);
    QFETCH(qint64, fraction);
    QFETCH(long double, expected);
    QLocale::setDefault(locale);
    // Base, subtrahend and divisor are fillers here. The comparison is exact, so the result must
    // be the very long double the compiler makes of the literal.
    const long double Value = LogonNumber(Settings(integer, fraction, 2, 0, 1));
    QVERIFY2(Value == expected, qPrintable(Show(Value)));
}

void TestLogonPassword::logonNumberRejectsNegativeFraction()
{
    try {
        // The error has to name the key, FractionPart, without showing the digits of the rejected
        // value.
        LogonNumber(Settings(12, -58, 2, 0, 1));
        QFAIL("no exception");
    } catch (const Exception &E) {
        QVERIFY2(E.Message().contains(QStringLiteral("FractionPart")), qPrintable(E.Message()));
        QVERIFY2(!E.Message().contains(QStringLiteral("58")), qPrintable(E.Message()));
    }
}

void TestLogonPassword::derivePasswordFixed_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<TLogonSettings>("settings");
    QTest::addColumn<QString>("expected");

    const QLocale Uk(QLocale::Ukrainian);
    // 2^10 - 24 = 1000.
    QTest::newRow("integral quotient") << QLocale::c() << Settings(10, 0, 2, 24, 4) << QStringLiteral("250");
    QTest::newRow("integral quotient (uk)") << Uk << Settings(10, 0, 2, 24, 4) << QStringLiteral("250");
    QTest::newRow("fractional quotient") << QLocale::c() << Settings(10, 0, 2, 24, 16) << QStringLiteral("62.5");
    QTest::newRow("fractional quotient (uk)") << Uk << Settings(10, 0, 2, 24, 16) << QStringLiteral("62,5");
    QTest::newRow("15 digits (uk)") << Uk << Settings(10, 0, 2, 24, 3) << QStringLiteral("333,333333333333");
    // 1024 - 0.1f rounds to 1024; 1024 / 0.100000001490116... is not 10240.
    QTest::newRow("single precision widened")
        << QLocale::c() << Settings(10, 0, 2, 0.1f, 0.1f) << QStringLiteral("10239.9998474121");
    // 2^-1 + 2 = 2.5, rounded to the even 2.
    QTest::newRow("half to even") << QLocale::c() << Settings(-1, 0, 2, -2, 1) << QStringLiteral("2");
    QTest::newRow("half to zero") << QLocale::c() << Settings(-1, 0, 2, 0, 1) << QStringLiteral("0");
    // 10^0.5 = 3.162..., rounded to 3.
    QTest::newRow("fractional exponent (uk)") << Uk << Settings(0, 5, 10, 0, 2) << QStringLiteral("1,5");
    QTest::newRow("scientific") << QLocale::c() << Settings(18, 0, 10, 0, 0.5f) << QStringLiteral("2E18");
}

void TestLogonPassword::derivePasswordFixed()
{
    QFETCH(QLocale, locale);
    QFETCH(TLogonSettings, settings);
    QFETCH(QString, expected);
    QLocale::setDefault(locale);
    QCOMPARE(DerivePassword(LogonNumber(settings), settings), expected);
}

void TestLogonPassword::derivePasswordReference_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<TLogonSettings>("settings");

    const TLogonSettings Rows[] = {
        Settings(20, 25, 1.5L, 0, 1),
        Settings(12, 125, 3.7L, 17.5f, 7),
        Settings(100000, 5, 1.0001L, 0.75f, 0.3f),
        Settings(15, 0, 7, 0.25f, 3.5f),
        Settings(-3, 5, 2.5L, -1000.75f, 0.3f),
        Settings(12, 5, 10, 123.456f, 1.25f),
        Settings(-2, 75, 100, -5000, 3),
        Settings(62, 0, 2, 1, 1),
        Settings(31337, 271828182, 1.0001L, 24.5f, 4.75f),
    };
    for (const TLogonSettings &Row : Rows) {
        const QByteArray Name = QByteArray::number(Row.LogonInteger) + '.' + QByteArray::number(Row.LogonFraction) + " base "
                                + FloatToStr(Row.Base).toLatin1();
        QTest::addRow("%s (C)", Name.constData()) << QLocale::c() << Row;
        QTest::addRow("%s (uk)", Name.constData()) << QLocale(QLocale::Ukrainian) << Row;
    }
}

void TestLogonPassword::derivePasswordReference()
{
    QFETCH(QLocale, locale);
    QFETCH(TLogonSettings, settings);
    QLocale::setDefault(locale);
    // Both sides get the same logon number, so a mismatch points at DerivePassword; LogonNumber
    // has its own tests.
    const long double Value = LogonNumber(settings);
    QCOMPARE(DerivePassword(Value, settings), ReferencePassword(Value, settings));
}

void TestLogonPassword::derivePasswordOutOfRange()
{
    // 10^19 has no signed 64-bit integer: a settings error, not a floating-point one.
    TLogonSettings S = Settings(19, 0, 10, 0, 1);
    S.File = QStringLiteral("/srv/p/settings.ini");
    try {
        DerivePassword(LogonNumber(S), S);
        QFAIL("no error");
    } catch (const EInvalidOp &) {
        QFAIL("floating-point error");
    } catch (const Exception &E) {
        QVERIFY2(E.Message().contains(S.File) && E.Message().contains(QStringLiteral("Base")), qPrintable(E.Message()));
    }
}

void TestLogonPassword::loadGoodFile()
{
    WriteSettings();
    // The file always uses a decimal point, so loading must give the same values under a locale
    // that writes a comma.
    QLocale::setDefault(QLocale(QLocale::Ukrainian));
    const TLogonSettings S = LoadLogonSettings();
    QCOMPARE(S.LogonInteger, 31337);
    QCOMPARE(S.LogonFraction, qint64(271828182));
    // Exact comparison with a long double literal: a Base read by way of double would differ in
    // its low bits. 24.5 and 4.75 below are exact in single precision.
    QVERIFY2(S.Base == 1.0001L, qPrintable(Show(S.Base)));
    QCOMPARE(S.Subtrahend, 24.5f);
    QCOMPARE(S.Divisor, 4.75f);
}

void TestLogonPassword::loadMissingFile()
{
    qputenv(SettingsVariable, FPath.toLocal8Bit());
    const QString Message = LoadError();
    QVERIFY2(Message.contains(FPath), qPrintable(Message));
}

void TestLogonPassword::loadDefaultPath()
{
    const QString Default = QStringLiteral("/etc/patch_48136/settings.ini");
    // With a real file at that path the load could succeed, or fail for some other reason, and the
    // message would prove nothing.
    if (QFile::exists(Default))
        QSKIP("a deployment settings file is installed here");
    const QString Message = LoadError();
    QVERIFY2(Message.contains(Default), qPrintable(Message));
}

void TestLogonPassword::loadMissingKey_data()
{
    QTest::addColumn<QString>("key");
    for (const auto &[Key, Value] : GoodKeys)
        QTest::newRow(qPrintable(Key)) << Key;
}

void TestLogonPassword::loadMissingKey()
{
    QFETCH(QString, key);
    WriteSettings({}, key);
    VerifyNamesKey(LoadError(), key, QString());
}

void TestLogonPassword::loadMalformedKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("IntegerPart not a number") << "IntegerPart"
                                              << "12abc34";
    QTest::newRow("IntegerPart with a fraction") << "IntegerPart"
                                                 << "12.75";
    QTest::newRow("IntegerPart beyond 32 bits") << "IntegerPart"
                                                << "99999999999";
    QTest::newRow("FractionPart negative") << "FractionPart"
                                           << "-58";
    QTest::newRow("FractionPart beyond 64 bits") << "FractionPart"
                                                 << "99999999999999999999";
    QTest::newRow("Base with a comma") << "Base"
                                       << "1,0625";
    QTest::newRow("Base with an exponent") << "Base"
                                           << "15e3";
    QTest::newRow("Base empty") << "Base"
                                << "";
    QTest::newRow("Subtrahend beyond single precision") << "Subtrahend" << ("7" + QString(40, QLatin1Char('0')));
    QTest::newRow("Divisor zero") << "Divisor"
                                  << "0.000";
    QTest::newRow("Divisor zero in single precision") << "Divisor" << ("0." + QString(60, QLatin1Char('0')) + "3");
}

void TestLogonPassword::loadMalformedKey()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // The other four keys keep their good values, so the error can only come from the key under
    // test.
    WriteSettings({{key, value}});
    VerifyNamesKey(LoadError(), key, value);
}

void TestLogonPassword::loadNoPassword_data()
{
    QTest::addColumn<QString>("integerPart");
    QTest::addColumn<QString>("fractionPart");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("subtrahend");

    QTest::newRow("power overflows") << "4000"
                                     << "271828182"
                                     << "17.25"
                                     << "24.5";
    QTest::newRow("power beyond 64 bits") << "47"
                                          << "271828182"
                                          << "17.25"
                                          << "24.5";
    QTest::newRow("negative Base, fractional exponent") << "31337"
                                                        << "271828182"
                                                        << "-3.75"
                                                        << "24.5";
    QTest::newRow("Subtrahend beyond 64 bits") << "31337"
                                               << "271828182"
                                               << "1.0001"
                                               << "123456789000000000000000";
}

// Numbers each well formed whose power gives no password: the settings error, no value in it.
void TestLogonPassword::loadNoPassword()
{
    QFETCH(QString, integerPart);
    QFETCH(QString, fractionPart);
    QFETCH(QString, base);
    QFETCH(QString, subtrahend);
    WriteSettings({{QStringLiteral("IntegerPart"), integerPart},
                   {QStringLiteral("FractionPart"), fractionPart},
                   {QStringLiteral("Base"), base},
                   {QStringLiteral("Subtrahend"), subtrahend}});
    const QString Message = LoadError();
    QVERIFY2(!Message.contains(QStringLiteral("floating point")), qPrintable(Message));
    VerifyNamesKey(Message, QStringLiteral("Base"), base);
    for (const QString &Value : {integerPart, subtrahend})
        QVERIFY2(!Message.contains(Value), qPrintable(Message));
}

VCL_TEST_MAIN(TestLogonPassword)
#include "tst_LogonPassword.moc"
