// Canvas, rectangles, system colours and text drawing.
#include "Graphics.h"

#include "Classes.h"

#include <QFontMetrics>
#include <QPainter>

// Rectangle arithmetic, palette lookup and text measuring serve a canvas that paints through a
// borrowed QPainter. Rectangles leave out their right column and bottom row, and the hit test, the
// focus frame and the measured bounds all count on that. Measuring and drawing share the same
// line-break and flag translation, so a size from CalcTextRect fits what DrawText paints with the
// same font and flags. The canvas keeps its own pen position, colours and font, and hands them to
// the painter with each drawing call.
void InflateRect(TRect &R, int DX, int DY)
{
    R.Left -= DX;
    R.Top -= DY;
    R.Right += DX;
    R.Bottom += DY;
}

void OffsetRect(TRect &R, int DX, int DY)
{
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

bool PtInRect(const TRect &R, QPoint P)
{
    // With Left 0 and Right 10, x = 9 is inside and x = 10 is not, so rectangles that touch never
    // share a point.
    return P.x() >= R.Left && P.x() < R.Right && P.y() >= R.Top && P.y() < R.Bottom;
}

QColor SysColor(const QPalette &Palette, TSysColor Color)
{
    switch (Color) {
    case TSysColor::clBtnFace: return Palette.color(QPalette::Active, QPalette::Button);
    case TSysColor::clBtnHighlight: return Palette.color(QPalette::Active, QPalette::Light);
    case TSysColor::clBtnShadow: return Palette.color(QPalette::Active, QPalette::Dark);
    case TSysColor::cl3DLight: return Palette.color(QPalette::Active, QPalette::Midlight);
    case TSysColor::cl3DDkShadow: return Palette.color(QPalette::Active, QPalette::Shadow);
    case TSysColor::clBtnText: return Palette.color(QPalette::Active, QPalette::ButtonText);
    // The one colour taken from the disabled group; the others come from the active group even
    // when the window is inactive.
    case TSysColor::clGrayText: return Palette.color(QPalette::Disabled, QPalette::Text);
    case TSysColor::clWindow: return Palette.color(QPalette::Active, QPalette::Base);
    case TSysColor::clWindowText: return Palette.color(QPalette::Active, QPalette::WindowText);
    }
    return {};
}

namespace {

int QtFlags(unsigned Flags)
{
    int f = 0;
    if (Flags & DT_CENTER)
        f |= Qt::AlignHCenter;
    else if (Flags & DT_RIGHT)
        f |= Qt::AlignRight;
    else
        f |= Qt::AlignLeft;
    // Vertical placement counts for single-line text only; other text starts at the top.
    if ((Flags & DT_SINGLELINE) && (Flags & DT_VCENTER))
        f |= Qt::AlignVCenter;
    else if ((Flags & DT_SINGLELINE) && (Flags & DT_BOTTOM))
        f |= Qt::AlignBottom;
    else
        f |= Qt::AlignTop;
    // Single line wins when both flags are given, and CalcTextRect picks its width by the same
    // rule.
    if (Flags & DT_SINGLELINE)
        f |= Qt::TextSingleLine;
    else if (Flags & DT_WORDBREAK)
        f |= Qt::TextWordWrap;
    if (Flags & DT_EXPANDTABS)
        f |= Qt::TextExpandTabs;
    if (!(Flags & DT_NOPREFIX))
        f |= Qt::TextShowMnemonic;
    return f;
}

}  // namespace

TRect CalcTextRect(const QFont &Font, const QString &Text, TRect R, unsigned Flags)
{
    const QString text = LfLineBreaks(Text);
    if (text.isEmpty())
        return {R.Left, R.Top, R.Left, R.Top};
    const QFontMetrics fm(Font);
    const int wrapWidth = (Flags & DT_WORDBREAK) && !(Flags & DT_SINGLELINE) ? qMax(R.Width(), 1) : 1 << 20;
    const QRect bounds = fm.boundingRect(
        QRect(0, 0, wrapWidth, 1 << 20),
        (QtFlags(Flags) & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom)) | Qt::AlignLeft
            | Qt::AlignTop,
        text);
    return {R.Left, R.Top, R.Left + bounds.width(), R.Top + bounds.height()};
}

QFont DesktopFont(int PixelHeight, bool Bold)
{
    // Liberation Sans keeps the widths the layouts were designed for; any
    // sans-serif font of the desktop stands in where it is missing.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(PixelHeight);
    font.setBold(Bold);
    return font;
}

TCanvas::TCanvas(QPainter &Painter, const QPalette &Palette) : FPainter(Painter), FPalette(Palette)
{
    // Lines and frames are filled pixel by pixel and need hard edges; only text is smoothed.
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FPainter.setRenderHint(QPainter::TextAntialiasing, true);
}

void TCanvas::LineTo(int X, int Y)
{
    // Bresenham from the pen position, the end point left out, as GDI draws.
    int x = FPenPos.x(), y = FPenPos.y();
    // From (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2; the pixels drawn are (0,0),
    // (1,0) and (2,1), and the pen ends at (3,1).
    const int dx = qAbs(X - x), sx = x < X ? 1 : -1;
    const int dy = -qAbs(Y - y), sy = y < Y ? 1 : -1;
    int err = dx + dy;
    const int w = qMax(PenWidth, 1);
    while (x != X || y != Y) {
        // Each step paints a w by w square: width 3 is centred on the point, while width 2 reaches
        // one pixel right and down.
        FPainter.fillRect(x - (w - 1) / 2, y - (w - 1) / 2, w, w, PenColor);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    FPenPos = QPoint(X, Y);
}

int TCanvas::DrawText(const QString &Text, TRect &R, unsigned Flags)
{
    if (Flags & DT_CALCRECT) {
        R = CalcTextRect(Font, Text, R, Flags);
        return R.Height();
    }
    const QString text = LfLineBreaks(Text);
    if (text.isEmpty())
        return 0;
    FPainter.save();
    FPainter.setFont(Font);
    FPainter.setPen(FontColor);
    QRect drawn;
    FPainter.drawText(R.ToQRect(), QtFlags(Flags), text, &drawn);
    FPainter.restore();
    return drawn.height();
}

void TCanvas::DrawFocusRect(const TRect &R)
{
    // Every other pixel of the frame inverted, as the dotted focus rectangle is.
    FPainter.save();
    // Inverting ignores the colour passed in, and drawing the same rectangle a second time removes
    // it.
    FPainter.setCompositionMode(QPainter::RasterOp_NotDestination);
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            FPainter.fillRect(x, y, 1, 1, Qt::black);
    };
    for (int x = R.Left; x < R.Right; ++x) {
        dot(x, R.Top);
        dot(x, R.Bottom - 1);
    }
    // Starts and ends one row inside, because the loop above has done the corners and a second
    // inversion would undo them.
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y) {
        dot(R.Left, y);
        dot(R.Right - 1, y);
    }
    FPainter.restore();
}

void TCanvas::FillRect(const TRect &R)
{
    FPainter.fillRect(R.ToQRect(), BrushColor);
}
