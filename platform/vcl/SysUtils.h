// Run-time library basics: the exception tree and number text conversion.
#pragma once

#include <QString>
#include <exception>
#include <string>

// Root of every failure the system raises; Message is what the user sees.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    ~Exception() override = default;

    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// Calling an operation that a class declares but does not implement.
class EAbstractError : public Exception
{
public:
    EAbstractError() : Exception(QStringLiteral("Abstract Error")) {}
};

class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

// A text that does not convert to the number it should be.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A floating-point result that has no integer or no finite value.
class EInvalidOp : public Exception
{
public:
    using Exception::Exception;
};

// The text of Value in general format with 15 significant digits, using the
// user's decimal separator (QLocale's default locale): fixed notation while the
// integer part has at most 15 digits and |Value| >= 0.00001, else scientific
// ("1.5E-7", "1E20"); "NAN", "INF", "-INF" for the special values.
QString FloatToStr(long double Value);

// Optional sign and ASCII digits, then, when AllowFraction, optionally "." and
// digits; nothing else: no spaces, exponent or group separators.
bool IsPlainDecimal(const QString &Text, bool AllowFraction);

// Reads a decimal number written with "." as its decimal point, whatever the
// user's regional settings say. Raises EConvertError for anything else.
long double StrToFloatDot(const QString &Text);
