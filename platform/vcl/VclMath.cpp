// Floating-point helpers of the run-time library, on the 80-bit long double.
#include "VclMath.h"

#include "SysUtils.h"

#include <cmath>

namespace {

constexpr long double MaxIntExponent = 2147483647.0L;
// 2^63: the first value above the signed 64-bit range; exact in long double.
constexpr long double Int64Limit = 9223372036854775808.0L;

long double IntPower(long double Base, long long Exponent)
{
    unsigned long long Remaining = Exponent < 0 ? -Exponent : Exponent;
    long double Result = 1.0L;
    while (Remaining > 0) {
        if (Remaining & 1)
            Result *= Base;
        Remaining >>= 1;
        if (Remaining > 0)
            Base *= Base;
    }
    return Exponent < 0 ? 1.0L / Result : Result;
}

}  // namespace

long double Power(long double Base, long double Exponent)
{
    if (Exponent == 0)
        return 1.0L;
    if (Base == 0 && Exponent > 0)
        return 0.0L;
    if (std::isfinite(Exponent) && truncl(Exponent) == Exponent && fabsl(Exponent) <= MaxIntExponent)
        return IntPower(Base, static_cast<long long>(Exponent));
    return expl(Exponent * logl(Base));
}

qint64 RoundHalfEven(long double Value)
{
    if (!std::isfinite(Value))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    // On the magnitude the remainder is exact (floor(x) >= x / 2 for x >= 1).
    const long double Magnitude = fabsl(Value);
    long double Rounded = floorl(Magnitude);
    const long double Remainder = Magnitude - Rounded;
    if (Remainder > 0.5L || (Remainder == 0.5L && fmodl(Rounded, 2.0L) != 0))
        Rounded += 1.0L;
    if (Value < 0)
        Rounded = -Rounded;
    if (Rounded < -Int64Limit || Rounded >= Int64Limit)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return static_cast<qint64>(Rounded);
}
