// The schema user's password: the deployment's settings, the logon number and the derivation.
#pragma once

#include <QString>
#include <QtGlobal>

// The five constants of the password, from the deployment's settings file.
struct TLogonSettings
{
    qint32 LogonInteger = 0;
    qint64 LogonFraction = 0;
    long double Base = 0;
    float Subtrahend = 0;
    float Divisor = 0;
    // Where they were read, for the messages; empty when not from a file.
    QString File;
};

// Reads group [Logon] (IntegerPart, FractionPart, Base, Subtrahend, Divisor;
// numbers with ".") of /etc/patch_48136/settings.ini, or of the file that
// PATCH48136_SETTINGS names. Raises Exception naming the file and the key for
// a file that cannot be read, a key that is missing or malformed, and numbers
// that give no password; never puts a value into a message.
TLogonSettings LoadLogonSettings();

// The number whose decimal text is the first integer, "." and the second,
// read with "." whatever the user's decimal separator.
long double LogonNumber(const TLogonSettings &Settings);

// Base ^ LogonValue - Subtrahend, rounded half to even, divided by Divisor,
// as FloatToStr writes it. Raises the settings error naming the file and the
// keys when that power has no 64-bit integer.
QString DerivePassword(long double LogonValue, const TLogonSettings &Settings);
