// Tests of number text conversion and the floating-point helpers.
#include "SysUtils.h"
#include "VclMath.h"
#include "VclTest.h"

#include <QLocale>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

const long double NaN = std::numeric_limits<long double>::quiet_NaN();
const long double Inf = std::numeric_limits<long double>::infinity();

// Text for failure messages. 21 significant digits are enough to tell any two values with a 64-bit
// mantissa apart, so a difference in the last bit shows.
QString Show(long double Value)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.21Lg", Value);
    return QString::fromLatin1(Buffer);
}

// Each row once with "." (C locale) and once with "," (Ukrainian).
template <typename AddRow>
void ForBothLocales(AddRow Add)
{
    // Tag goes into the row name, which keeps the two rows made from one table entry distinct, as
    // in "half (C)" and "half (uk)".
    Add(QStringLiteral("C"), QLocale::c());
    Add(QStringLiteral("uk"), QLocale(QLocale::Ukrainian));
}

}  // namespace

// The conversion tests pair a _data function, which lists values and expected results, with a
// function that runs once per row. Rows with a locale make it the default QLocale before
// converting, since the functions tested take no locale argument. FloatToStr must follow that
// default and StrToFloatDot must ignore it. Values stay long double throughout, because many rows
// differ from their neighbours only in bits that a double does not have.
class TestSysUtils : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every row, even one that failed and returned early, so a Ukrainian default cannot
    // reach the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void floatToStr_data();
    void floatToStr();
    void floatToStrSpecialValues();
    void strToFloatDot_data();
    void strToFloatDot();
    void strToFloatDotRejects_data();
    void strToFloatDotRejects();
    void strToFloatDotIgnoresCLocale();
    void power_data();
    void power();
    void roundHalfEven_data();
    void roundHalfEven();
    void roundHalfEvenRaises_data();
    void roundHalfEvenRaises();
};

void TestSysUtils::floatToStr_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("expected");

    // Expected texts with "."; the Ukrainian rows use ",".
    const struct
    {
        const char *Name;
        long double Value;
        const char *Expected;
    } Rows[] = {
        {"zero", 0.0L, "0"},
        {"negative zero", -0.0L, "0"},
        {"one", 1.0L, "1"},
        {"integer", 250.0L, "250"},
        {"trailing integer zeros", 100.0L, "100"},
        {"negative integer", -42.0L, "-42"},
        {"half", 0.5L, "0.5"},
        {"fraction", 12.125L, "12.125"},
        {"negative fraction", -62.5L, "-62.5"},
        {"decimal tenth", 0.1L, "0.1"},
        {"third rounds down", 1.0L / 3, "0.333333333333333"},
        {"two thirds round up", 2.0L / 3, "0.666666666666667"},
        {"15 digits with fraction", 1000.0L / 3, "333.333333333333"},
        {"rounding to 15 digits", 123456789012345.6L, "123456789012346"},
        {"15-digit integer", 999999999999999.0L, "999999999999999"},
        {"1e14", 1e14L, "100000000000000"},
        {"1e15 is scientific", 1e15L, "1E15"},
        {"16 digits", 1234567890123456.0L, "1.23456789012346E15"},
        {"rounds up to 16 digits", 999999999999999.9L, "1E15"},
        {"16 nines", 9999999999999999.0L, "1E16"},
        {"0.00001 is fixed", 0.00001L, "0.00001"},
        {"rounds up to 0.00001", 0.0000099999999999999999L, "0.00001"},
        {"0.000009 is scientific", 0.000009L, "9E-6"},
        {"small fraction", 0.0001234L, "0.0001234"},
        {"scientific fraction", 1.5e-7L, "1.5E-7"},
        {"1e20", 1e20L, "1E20"},
        {"negative scientific", -123456789012345678.0L, "-1.23456789012346E17"},
        {"beyond double range", 1e4000L, "1E4000"},
        {"below double range", 2.5e-4000L, "2.5E-4000"},
    };
    for (const auto &Row : Rows) {
        ForBothLocales([&](const QString &Tag, const QLocale &Locale) {
            QString Expected = QString::fromLatin1(Row.Expected);
            if (Locale.language() == QLocale::Ukrainian)
                Expected.replace(QLatin1Char('.'), QLatin1Char(','));
            QTest::addRow("%s (%s)", Row.Name, qPrintable(Tag)) << Locale << Row.Value << Expected;
        });
    }
}

void TestSysUtils::floatToStr()
{
    QFETCH(QLocale, locale);
    QFETCH(long double, value);
    QFETCH(QString, expected);
    // FloatToStr takes its decimal separator from this default.
    QLocale::setDefault(locale);
    QCOMPARE(FloatToStr(value), expected);
}

void TestSysUtils::floatToStrSpecialValues()
{
    // A locale other than C, to show that these three words are not localized.
    QLocale::setDefault(QLocale(QLocale::Ukrainian));
    QCOMPARE(FloatToStr(NaN), QStringLiteral("NAN"));
    QCOMPARE(FloatToStr(Inf), QStringLiteral("INF"));
    QCOMPARE(FloatToStr(-Inf), QStringLiteral("-INF"));
}

void TestSysUtils::strToFloatDot_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("expected");

    const struct
    {
        const char *Text;
        long double Expected;
    } Rows[] = {
        {"0", 0.0L},
        {"-0", 0.0L},
        {"10.5", 10.5L},
        {"-2.25", -2.25L},
        {"+3", 3.0L},
        {"007.50", 7.5L},
        {"0.1", 0.1L},
        {"0.9223372036854775807", 0.9223372036854775807L},
        {"123456789012345678901234567890", 123456789012345678901234567890.0L},
    };
    for (const auto &Row : Rows) {
        ForBothLocales([&](const QString &Tag, const QLocale &Locale) {
            QTest::addRow("%s (%s)", Row.Text, qPrintable(Tag)) << Locale << QString::fromLatin1(Row.Text) << Row.Expected;
        });
    }
}

void TestSysUtils::strToFloatDot()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(long double, expected);
    QLocale::setDefault(locale);
    const long double Value = StrToFloatDot(text);
    // Compared without tolerance: the result must be the very value the compiler gives for the
    // same literal. "-0" passes against 0.0 because the two zeros compare equal, so its sign is
    // not tested.
    QVERIFY2(Value == expected, qPrintable(Show(Value)));
}

void TestSysUtils::strToFloatDotRejects_data()
{
    QTest::addColumn<QString>("text");
    for (const char *Text :
         {"", " 1", "1 ", "1,5", "1.", ".5", "1e5", "1.2.3", "abc", "--1", "+", "-", "-.5", "nan", "inf", "0x10", "1_000"})
        QTest::addRow("'%s'", Text) << QString::fromLatin1(Text);
    QTest::addRow("Arabic-Indic digit") << QStringLiteral("\u0661");
    QTest::addRow("beyond the range") << (QStringLiteral("1") + QString(5000, QLatin1Char('0')));
}

void TestSysUtils::strToFloatDotRejects()
{
    QFETCH(QString, text);
    try {
        StrToFloatDot(text);
        QFAIL("no EConvertError");
    } catch (const EConvertError &E) {
        // The message must quote the rejected text unchanged; for the empty text that is a pair of
        // quotes.
        QVERIFY2(E.Message().contains(QStringLiteral("'") + text + QStringLiteral("'")), qPrintable(E.Message()));
    }
}

// The program never sets LC_NUMERIC, but a library might: "." must still be the point.
void TestSysUtils::strToFloatDotIgnoresCLocale()
{
    // A null locale only asks for the current one. The QByteArray keeps a copy, since later
    // setlocale() calls may overwrite the returned text.
    const QByteArray Previous = std::setlocale(LC_NUMERIC, nullptr);
    const char *Comma = nullptr;
    // Which locales exist depends on the machine, so the first one that can be set is used. A
    // failed setlocale() changes nothing, so there is nothing to restore before the skip below.
    for (const char *Name : {"uk_UA.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, Name)) {
            Comma = Name;
            break;
        }
    }
    if (!Comma)
        QSKIP("no locale with a decimal comma installed");
    const long double Value = StrToFloatDot(QStringLiteral("10.5"));
    // Scientific notation with a fraction: a mantissa formatted by the C library would come out as
    // "1,5" here.
    const QString Text = FloatToStr(1.5e-7L);
    // Restored before the checks, because a failing QVERIFY2 returns at once and would leave the
    // comma locale set for the tests that follow.
    std::setlocale(LC_NUMERIC, Previous.constData());
    QVERIFY2(Value == 10.5L, qPrintable(Show(Value)));
    QCOMPARE(Text, QStringLiteral("1.5E-7"));
}

void TestSysUtils::power_data()
{
    QTest::addColumn<long double>("base");
    QTest::addColumn<long double>("exponent");
    QTest::addColumn<long double>("expected");
    // Relative tolerance; 0 asks for the exact value.
    QTest::addColumn<long double>("tolerance");

    QTest::newRow("integral") << 2.0L << 10.0L << 1024.0L << 0.0L;
    QTest::newRow("negative integral") << 2.0L << -2.0L << 0.25L << 0.0L;
    QTest::newRow("negative base, integral") << -2.0L << 3.0L << -8.0L << 0.0L;
    // Exact in the 64-bit mantissa, not in a double.
    QTest::newRow("3^40 exact") << 3.0L << 40.0L << 12157665459056928801.0L << 0.0L;
    // Exponent 0 gives 1 for any base, including 0 and NaN in the next two rows.
    QTest::newRow("exponent 0") << 5.5L << 0.0L << 1.0L << 0.0L;
    QTest::newRow("0^0") << 0.0L << 0.0L << 1.0L << 0.0L;
    QTest::newRow("NaN^0") << NaN << 0.0L << 1.0L << 0.0L;
    QTest::newRow("0^5") << 0.0L << 5.0L << 0.0L << 0.0L;
    QTest::newRow("0^0.5") << 0.0L << 0.5L << 0.0L << 0.0L;
    // 2147483647 is odd, so the sign must survive; it is also the largest exponent in the 32-bit
    // range.
    QTest::newRow("-1^MaxInt") << -1.0L << 2147483647.0L << -1.0L << 0.0L;
    QTest::newRow("-1^-MaxInt") << -1.0L << -2147483647.0L << -1.0L << 0.0L;
    // Beyond the 32-bit range the exponent goes through the logarithm.
    QTest::newRow("-1^2^31") << -1.0L << 2147483648.0L << NaN << 0.0L;
    // A negative base has no real logarithm, so the result is NaN and not the cube root -2.
    QTest::newRow("negative base, fractional") << -8.0L << 1.0L / 3 << NaN << 0.0L;
    // 1e-18 is about nine units in the last place of a 64-bit mantissa: room for the error of a
    // logarithm and an exponential, but too tight for a calculation in double.
    QTest::newRow("fractional") << 10.0L << 0.5L << sqrtl(10.0L) << 1e-18L;
    QTest::newRow("fractional, negative") << 1.5L << -2.5L << powl(1.5L, -2.5L) << 1e-18L;
}

void TestSysUtils::power()
{
    QFETCH(long double, base);
    QFETCH(long double, exponent);
    QFETCH(long double, expected);
    QFETCH(long double, tolerance);
    const long double Value = Power(base, exponent);
    // NaN has to be handled first, as it is unequal even to itself and would fail both comparisons
    // below. The tolerance is scaled by the expected value: for the square root of 10 it allows a
    // difference of about 3.2e-18.
    if (std::isnan(expected))
        QVERIFY2(std::isnan(Value), qPrintable(Show(Value)));
    else if (tolerance == 0)
        QVERIFY2(Value == expected, qPrintable(Show(Value)));
    else
        QVERIFY2(fabsl(Value - expected) <= tolerance * fabsl(expected), qPrintable(Show(Value) + " vs " + Show(expected)));
}

void TestSysUtils::roundHalfEven_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("0.5") << 0.5L << qint64(0);
    QTest::newRow("1.5") << 1.5L << qint64(2);
    QTest::newRow("2.5") << 2.5L << qint64(2);
    QTest::newRow("3.5") << 3.5L << qint64(4);
    QTest::newRow("-0.5") << -0.5L << qint64(0);
    QTest::newRow("-1.5") << -1.5L << qint64(-2);
    QTest::newRow("-2.5") << -2.5L << qint64(-2);
    QTest::newRow("below half") << 0.4999999999999999999L << qint64(0);
    // Above the half only in the 64-bit mantissa.
    QTest::newRow("just above 2.5") << 2.5000000000000000005L << qint64(3);
    QTest::newRow("-2.7") << -2.7L << qint64(-3);
    // At this size a double has steps of 128, so the half exists only in long double. Here the
    // lower neighbour is even; in the next row it is odd and the result goes up.
    QTest::newRow("large half") << 1000000000000000000.5L << qint64(1000000000000000000);
    QTest::newRow("large odd half") << 1000000000000000001.5L << qint64(1000000000000000002);
    QTest::newRow("max") << 9223372036854775807.0L << std::numeric_limits<qint64>::max();
    // The largest half that still fits: it goes down to the even 9223372036854775806.
    QTest::newRow("half below max") << 9223372036854775806.5L << qint64(9223372036854775806);
    QTest::newRow("min") << -9223372036854775808.0L << std::numeric_limits<qint64>::min();
    // The half goes to the even neighbour, which is exactly the minimum and still valid. The same
    // half on the positive side goes to 2^63 and raises, see roundHalfEvenRaises_data().
    QTest::newRow("half above min") << -9223372036854775807.5L << std::numeric_limits<qint64>::min();
}

void TestSysUtils::roundHalfEven()
{
    QFETCH(long double, value);
    QFETCH(qint64, expected);
    QCOMPARE(RoundHalfEven(value), expected);
}

// The range is judged after rounding: 9223372036854775807.5 is below 2^63 but rounds up to it, one
// more than qint64 holds.
void TestSysUtils::roundHalfEvenRaises_data()
{
    QTest::addColumn<long double>("value");
    QTest::newRow("NaN") << NaN;
    QTest::newRow("INF") << Inf;
    QTest::newRow("-INF") << -Inf;
    QTest::newRow("half rounds to 2^63") << 9223372036854775807.5L;
    QTest::newRow("2^63") << 9223372036854775808.0L;
    // One below the minimum, which long double still holds exactly; as a double it would become
    // the minimum itself and pass.
    QTest::newRow("below min") << -9223372036854775809.0L;
    QTest::newRow("1e30") << 1e30L;
}

void TestSysUtils::roundHalfEvenRaises()
{
    QFETCH(long double, value);
    try {
        RoundHalfEven(value);
        QFAIL("no EInvalidOp");
    } catch (const EInvalidOp &E) {
        QCOMPARE(E.Message(), QStringLiteral("Invalid floating point operation"));
    }
}

VCL_TEST_MAIN(TestSysUtils)
#include "tst_SysUtils.moc"
