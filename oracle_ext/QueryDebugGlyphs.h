// The pictures of the query debug viewer's speed buttons, painted in code.
#pragma once

#include <QPixmap>

// 16 x 16: a text sheet with a red arrow pointing right (the hand-over).
QPixmap SendGlyph();
// 16 x 16: a downward arrow in a grey circle (the previous statement).
QPixmap PreviousGlyph();
// The disabled image of a glyph: its dark parts in grey over a white shadow.
QPixmap GreyedGlyph(const QPixmap &Glyph);
