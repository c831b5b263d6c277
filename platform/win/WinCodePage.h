// The system's 8-bit code page, Windows-1251.
#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251, the system's 8-bit code page: characters it lacks become "?";
// the one byte it leaves undefined (0x98) reads as U+FFFD. Both raise Exception
// when the system has no converter for the code page.
QByteArray ToAnsi(const QString &Text);
QString FromAnsi(const QByteArray &Bytes);
