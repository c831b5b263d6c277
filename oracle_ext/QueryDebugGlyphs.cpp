// The pictures of the query debug viewer's speed buttons, painted in code.
#include "QueryDebugGlyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A transparent 16 x 16 image to paint on.
QPixmap EmptyGlyph()
{
    QPixmap pixmap(16, 16);
    // A new QPixmap starts with undefined content, so it is cleared before anything is painted on
    // it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QPixmap SendGlyph()
{
    QPixmap pixmap = EmptyGlyph();
    QPainter p(&pixmap);
    QPainterPath sheet;
    // The half coordinates are pixel centres, so the one-pixel outline falls on whole pixels.
    sheet.moveTo(1.5, 0.5);
    sheet.lineTo(7.5, 0.5);
    sheet.lineTo(10.5, 3.5);
    sheet.lineTo(10.5, 14.5);
    sheet.lineTo(1.5, 14.5);
    sheet.closeSubpath();
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawLine(QPointF(7.5, 0.5), QPointF(7.5, 3.5));
    p.drawLine(QPointF(7.5, 3.5), QPointF(10.5, 3.5));
    p.setPen(QColor(0, 0, 128));
    // Text lines at y 3, 5, 7, 9 and 11; the first ends at x 5 to stay clear of the folded corner,
    // the others run to 8.
    for (int y = 3; y <= 12; y += 2)
        p.drawLine(3, y, y < 5 ? 5 : 8, y);
    // Switched on only now, so the sheet keeps hard edges while the arrow's slanted ones are
    // smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(6, 8);
    arrow.lineTo(10, 8);
    arrow.lineTo(10, 5);
    arrow.lineTo(15.5, 10);
    arrow.lineTo(10, 15);
    arrow.lineTo(10, 12);
    arrow.lineTo(6, 12);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(128, 0, 0), 1));
    p.setBrush(QColor(224, 0, 0));
    p.drawPath(arrow);
    return pixmap;
}

QPixmap GreyedGlyph(const QPixmap &Glyph)
{
    const QImage source = Glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    // Outside the image counts as not dark, so the shadow test may ask for row or column -1. The
    // arrow's red (224, 0, 0) has a grey value of 77 and is dark; a fill of 160 just is not.
    const auto dark = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= source.width() || y >= source.height())
            return false;
        const QRgb c = source.pixel(x, y);
        return qAlpha(c) > 96 && qGray(c) < 160;
    };
    // A dark pixel at (4, 4) turns grey and puts white at (5, 5), unless (5, 5) is dark itself:
    // grey wins over shadow.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            if (dark(x, y))
                result.setPixel(x, y, qRgb(128, 128, 128));
            else if (dark(x - 1, y - 1))
                result.setPixel(x, y, qRgb(255, 255, 255));
        }
    return QPixmap::fromImage(result);
}

QPixmap PreviousGlyph()
{
    QPixmap pixmap = EmptyGlyph();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(QColor(160, 160, 160));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QPainterPath arrow;
    arrow.moveTo(6.5, 3.5);
    arrow.lineTo(9.5, 3.5);
    arrow.lineTo(9.5, 8);
    arrow.lineTo(12.5, 8);
    arrow.lineTo(8, 13);
    arrow.lineTo(3.5, 8);
    arrow.lineTo(6.5, 8);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    return pixmap;
}
