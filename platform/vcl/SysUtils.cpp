// Number text conversion of the run-time library.
#include "SysUtils.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Converts long double to text and text to long double, with a different separator rule each way:
// output takes the user's from QLocale, input accepts only ".". Both directions run the C library
// in one shared "C" locale, because its number functions otherwise follow LC_NUMERIC. Formatting
// switches the calling thread for a single snprintf, while parsing checks the syntax first and
// then passes the locale as an argument.
constexpr int GeneralPrecision = 15;

// The "C" numeric locale, so that conversions never follow LC_NUMERIC.
locale_t CLocale()
{
    // Created once on first use and kept for the life of the process, so callers must not free it.
    static const locale_t Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return Locale;
}

// Compares against ASCII on purpose: QChar::isDigit also accepts digits of other scripts, which
// toLatin1 in StrToFloatDot could not carry over.
bool IsAsciiDigit(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

}  // namespace

bool IsPlainDecimal(const QString &Text, bool AllowFraction)
{
    qsizetype I = 0;
    const qsizetype N = Text.size();
    if (I < N && (Text[I] == QLatin1Char('+') || Text[I] == QLatin1Char('-')))
        ++I;
    const qsizetype IntStart = I;
    while (I < N && IsAsciiDigit(Text[I]))
        ++I;
    if (I == IntStart)
        return false;
    if (AllowFraction && I < N && Text[I] == QLatin1Char('.')) {
        const qsizetype FracStart = ++I;
        while (I < N && IsAsciiDigit(Text[I]))
            ++I;
        if (I == FracStart)
            return false;
    }
    return I == N;
}

namespace {

// Switches this thread to the "C" locale for the lifetime of the object.
class TCLocaleScope
{
public:
    TCLocaleScope() : FPrevious(uselocale(CLocale())) {}
    ~TCLocaleScope() { uselocale(FPrevious); }
    TCLocaleScope(const TCLocaleScope &) = delete;
    TCLocaleScope &operator=(const TCLocaleScope &) = delete;

private:
    locale_t FPrevious = nullptr;
};

}  // namespace

QString FloatToStr(long double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Catches negative zero as well, which loses its sign; trimming zeros further down would leave
    // no digits at all.
    if (Value == 0)
        return QStringLiteral("0");

    // Exact decimal digits of the long double, correctly rounded to 15 places:
    // "d.dddddddddddddde[+-]x".
    char Buffer[64];
    {
        TCLocaleScope Scope;
        std::snprintf(Buffer, sizeof Buffer, "%.*Le", GeneralPrecision - 1, fabsl(Value));
    }
    // The exponent is read from the rounded text, so a carry is already in it. 1234.5 arrives as
    // "1.23450000000000e+03" and gives Exponent 3 and, once trimmed, Digits "12345".
    const char *E = std::strchr(Buffer, 'e');
    const int Exponent = std::atoi(E + 1);
    QString Digits = QString::fromLatin1(Buffer, 1) + QString::fromLatin1(Buffer + 2, E - Buffer - 2);
    while (Digits.endsWith(QLatin1Char('0')))
        Digits.chop(1);

    const QString Separator = QLocale().decimalPoint();
    QString Result = Value < 0 ? QStringLiteral("-") : QString();
    if (Exponent >= -5 && Exponent < GeneralPrecision) {
        if (Exponent < 0) {
            // 0.00012 has Exponent -4 and Digits "12", so three zeros go between the separator and
            // the digits.
            Result += QLatin1Char('0') + Separator + QString(-Exponent - 1, QLatin1Char('0')) + Digits;
        } else if (Digits.size() <= Exponent + 1) {
            // Puts back zeros trimmed from the integer part: 1200 has Digits "12" and Exponent 3,
            // so two are added.
            Result += Digits + QString(Exponent + 1 - Digits.size(), QLatin1Char('0'));
        } else {
            Result += Digits.left(Exponent + 1) + Separator + Digits.mid(Exponent + 1);
        }
    } else {
        Result += Digits.left(1);
        if (Digits.size() > 1)
            Result += Separator + Digits.mid(1);
        Result += QLatin1Char('E') + QString::number(Exponent);
    }
    return Result;
}

long double StrToFloatDot(const QString &Text)
{
    if (!IsPlainDecimal(Text, true))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    const QByteArray Latin = Text.toLatin1();
    const long double Result = strtold_l(Latin.constData(), nullptr, CLocale());
    if (std::isinf(Result))
        throw EConvertError(QStringLiteral("'%1' is out of the floating point range").arg(Text));
    return Result;
}
