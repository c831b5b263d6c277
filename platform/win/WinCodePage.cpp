// The system's 8-bit code page, Windows-1251, through the C library's converter.
#include "WinCodePage.h"

#include "SysUtils.h"

#include <QList>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

// One descriptor per direction and thread, opened on first use: a
// descriptor keeps state and must not be shared between threads.
class TConverter
{
public:
    TConverter(const char *To, const char *From) : FHandle(iconv_open(To, From)) {}
    ~TConverter()
    {
        if (Valid())
            iconv_close(FHandle);
    }
    TConverter(const TConverter &) = delete;
    TConverter &operator=(const TConverter &) = delete;

    bool Valid() const { return FHandle != iconv_t(-1); }

    // Converts In to Out, units of InUnit bytes; each unit the other side
    // lacks is written as Missing (OutUnit bytes). Out must have room for
    // every unit. Returns the bytes written.
    std::size_t Convert(const char *In, std::size_t InBytes, std::size_t InUnit, char *Out, std::size_t OutBytes,
                        const char *Missing, std::size_t OutUnit)
    {
        char *in = const_cast<char *>(In);
        char *out = Out;
        std::size_t outLeft = OutBytes;
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        while (InBytes > 0 && iconv(FHandle, &in, &InBytes, &out, &outLeft) == std::size_t(-1)) {
            if (errno != EILSEQ || InBytes < InUnit || outLeft < OutUnit)
                break;
            std::copy(Missing, Missing + OutUnit, out);
            out += OutUnit;
            outLeft -= OutUnit;
            in += InUnit;
            InBytes -= InUnit;
        }
        return std::size_t(out - Out);
    }

private:
    iconv_t FHandle;
};

const char *const CodePage = "CP1251";

// Without the converter every Cyrillic character would silently become "?".
void RequireConverter(const TConverter &Converter)
{
    if (!Converter.Valid())
        throw Exception(
            QStringLiteral("The system's converter for the code page %1 is not available").arg(QLatin1String(CodePage)));
}
const char *const Utf32 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-32LE" : "UTF-32BE";
const char *const Utf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

}

QByteArray ToAnsi(const QString &Text)
{
    thread_local TConverter converter(CodePage, Utf32);
    // Whole code points, so that a character outside the basic plane gives one "?".
    const QList<uint> codes = Text.toUcs4();
    QByteArray bytes(codes.size(), '?');
    RequireConverter(converter);
    const std::size_t written = converter.Convert(reinterpret_cast<const char *>(codes.constData()),
                                                  std::size_t(codes.size()) * 4, 4, bytes.data(), std::size_t(bytes.size()),
                                                  "?", 1);
    bytes.truncate(qsizetype(written));
    return bytes;
}

QString FromAnsi(const QByteArray &Bytes)
{
    thread_local TConverter converter(Utf16, CodePage);
    QString text(Bytes.size(), QChar(0xFFFD));
    RequireConverter(converter);
    const char16_t replacement = 0xFFFD;
    const std::size_t written = converter.Convert(Bytes.constData(), std::size_t(Bytes.size()), 1,
                                                  reinterpret_cast<char *>(text.data()), std::size_t(text.size()) * 2,
                                                  reinterpret_cast<const char *>(&replacement), 2);
    text.truncate(qsizetype(written / 2));
    return text;
}
