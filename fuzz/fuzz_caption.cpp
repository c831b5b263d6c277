// Fuzz target: measuring and drawing a caption with "&" prefixes, tabs and line breaks.
#include "FuzzSupport.h"
#include "Graphics.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    EnsureGuiApplication();
    if (Size < 2)
        return 0;
    // The first byte picks the flags, the second the width; the rest is the caption.
    const unsigned flagBits[] = {DT_CENTER,    DT_RIGHT,      DT_VCENTER,    DT_BOTTOM,
                                 DT_WORDBREAK, DT_SINGLELINE, DT_EXPANDTABS, DT_NOPREFIX};
    unsigned flags = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (Data[0] & (1u << bit))
            flags |= flagBits[bit];
    const int width = Data[1];
    const QString caption = QString::fromUtf8(FuzzBytes(Data + 2, Size - 2));

    static const QFont font = DesktopFont(11);
    TRect bounds = CalcTextRect(font, caption, TRect{0, 0, width, 20}, flags);
    QImage image(64, 32, QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter, QPalette());
    canvas.Font = font;
    canvas.DrawText(caption, bounds, flags | DT_CALCRECT);
    TRect area{0, 0, width, 32};
    canvas.DrawText(caption, area, flags);
    return 0;
}
