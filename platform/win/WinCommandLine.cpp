// Program start by a command line split by the Windows rules, without a shell.
#include "WinCommandLine.h"

#include "WinCodePage.h"

#include <QProcess>

namespace {

bool IsBlank(QChar C)
{
    return C == u' ' || C == u'\t';
}

}

quint32 WinExec(const QByteArray &CmdLine, quint32)
{
    QStringList arguments = SplitCommandLine(FromAnsi(CmdLine));
    if (arguments.isEmpty())
        return 0;
    const QString program = arguments.takeFirst();
    if (program.isEmpty())
        return 2;
    return QProcess::startDetached(program, arguments) ? 33 : 2;
}

QStringList SplitCommandLine(const QString &CmdLine)
{
    QStringList arguments;
    const qsizetype n = CmdLine.size();
    qsizetype i = 0;
    while (i < n && IsBlank(CmdLine[i]))
        ++i;
    if (i == n)
        return arguments;

    // The program name knows no escapes: quotes only group, backslashes are literal.
    QString program;
    for (bool quoted = false; i < n && (quoted || !IsBlank(CmdLine[i])); ++i) {
        if (CmdLine[i] == u'"')
            quoted = !quoted;
        else
            program += CmdLine[i];
    }
    arguments.append(program);

    for (;;) {
        while (i < n && IsBlank(CmdLine[i]))
            ++i;
        if (i == n)
            return arguments;
        QString argument;
        bool quoted = false;
        while (i < n && (quoted || !IsBlank(CmdLine[i]))) {
            const QChar c = CmdLine[i];
            if (c == u'\\') {
                qsizetype count = 0;
                for (; i < n && CmdLine[i] == u'\\'; ++i)
                    ++count;
                if (i < n && CmdLine[i] == u'"') {
                    // 2n backslashes: n, and the quote toggles; 2n+1: n and a literal quote.
                    argument += QString(count / 2, u'\\');
                    if (count % 2 != 0) {
                        argument += u'"';
                        ++i;
                    }
                } else {
                    argument += QString(count, u'\\');
                }
            } else if (c == u'"') {
                if (quoted && i + 1 < n && CmdLine[i + 1] == u'"') {
                    argument += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        arguments.append(argument);
    }
}
