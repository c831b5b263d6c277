// String lists and line breaks as the VCL's TStrings hands them over.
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

// Text with every line break as LF: CR LF and a lone CR become LF, as the
// VCL and GDI take all three for a break.
inline QString LfLineBreaks(const QString &Text)
{
    QString text = Text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// The lines of a text: CR LF, a lone CR and a lone LF each end a line; a final
// line break does not start another (empty) line.
inline QStringList TextLines(const QString &Text)
{
    QString text = LfLineBreaks(Text);
    if (text.isEmpty())
        return {};
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}
