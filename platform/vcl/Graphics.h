// Canvas, rectangles, system colours and text drawing as the VCL and GDI give them.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// A rectangle with the right column and the bottom row outside it.
struct TRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(QPoint(Left, Top), QSize(Right - Left, Bottom - Top)); }
    static TRect FromQRect(const QRect &R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
    friend bool operator==(const TRect &, const TRect &) = default;
};

void InflateRect(TRect &R, int DX, int DY);
void OffsetRect(TRect &R, int DX, int DY);
bool PtInRect(const TRect &R, QPoint P);

// The Windows system colours the system draws in, taken from a palette:
// Button, Light, Dark, Midlight, Shadow, ButtonText, disabled Text, Base, WindowText.
enum class TSysColor {
    clBtnFace,
    clBtnHighlight,
    clBtnShadow,
    cl3DLight,
    cl3DDkShadow,
    clBtnText,
    clGrayText,
    clWindow,
    clWindowText
};
QColor SysColor(const QPalette &Palette, TSysColor Color);

// DrawText flags.
enum : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

// A drawing surface bound to a painter, with the VCL's pen, font and brush.
class TCanvas
{
public:
    TCanvas(QPainter &Painter, const QPalette &Palette);

    QPainter &Painter() { return FPainter; }
    const QPalette &Palette() const { return FPalette; }
    QColor Sys(TSysColor Color) const { return SysColor(FPalette, Color); }

    QColor PenColor = Qt::black;
    int PenWidth = 1;
    QFont Font;
    QColor FontColor = Qt::black;
    QColor BrushColor = Qt::white;

    void MoveTo(int X, int Y) { FPenPos = QPoint(X, Y); }
    // Draws from the pen position to (X, Y), the end point excluded, and leaves the pen there.
    void LineTo(int X, int Y);
    QPoint PenPos() const { return FPenPos; }

    // GDI's DrawText on Text with Flags: "&x" underlines x and "&&" draws "&"
    // unless DT_NOPREFIX; CR LF, lone CR and lone LF break lines; DT_VCENTER acts
    // only with DT_SINGLELINE. With DT_CALCRECT nothing is drawn and R becomes the
    // text's bounds. Returns the height of the text.
    int DrawText(const QString &Text, TRect &R, unsigned Flags);
    // The dotted focus rectangle.
    void DrawFocusRect(const TRect &R);
    void FillRect(const TRect &R);

private:
    QPainter &FPainter;
    QPalette FPalette;
    QPoint FPenPos;
};

// Measures Text as TCanvas::DrawText with DT_CALCRECT does, without a painter.
TRect CalcTextRect(const QFont &Font, const QString &Text, TRect R, unsigned Flags);

// The desktop's sans-serif font in place of "MS Sans Serif", at a pixel height
// (a VCL Font.Height of -13 is PixelHeight 13).
QFont DesktopFont(int PixelHeight, bool Bold = false);
