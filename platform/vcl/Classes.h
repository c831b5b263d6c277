// String lists as the VCL's TStrings hands them over: whole text and lines.
#pragma once

#include <QString>
#include <QStringList>

// The text of a line list: every line, the last one too, followed by CR LF.
inline QString StringsText(const QStringList &Lines)
{
    QString text;
    for (const QString &line : Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The lines of a text: CR LF, a lone CR and a lone LF each end a line; a final
// line break does not start another (empty) line.
inline QStringList TextLines(const QString &Text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(line);
            line.clear();
            if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}
