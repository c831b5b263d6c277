// Floating-point helpers of the run-time library, on the 80-bit long double.
#pragma once

#include <QtGlobal>

// Base raised to Exponent as the run-time library does it: 1 for exponent 0,
// 0 for base 0 and a positive exponent, repeated squaring for an integral
// exponent within the 32-bit integer range, exp(Exponent * ln(Base)) otherwise
// (a negative base with a fractional exponent gives NaN).
long double Power(long double Base, long double Exponent);

// Value rounded to the nearest integer, a half going to the even neighbour.
// Raises EInvalidOp for NaN, infinity and values outside the 64-bit range.
qint64 RoundHalfEven(long double Value);
