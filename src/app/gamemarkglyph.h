#pragma once

#include "gamemarks.h"

#include <QPixmap>
#include <QRect>

class QPainter;

namespace glossmere {

// How a game mark looks, in the grid's key cell and in the cell editor:
// by its shape as much as by its colour, so that no one needs to tell red
// from amber. An entry whose text the game loses gets a filled triangle
// with "!" and a solid bar along the cell's left edge; one worth a look a
// ring with "i" and a dashed bar.
class GameMarkGlyph
{
public:
    // Draws the mark into the cell rectangle: the bar at its left edge and
    // the glyph at its right end, in a square of the cell's height.
    static void paintInCell(QPainter *painter, const QRect &cell, GameMarks::Mark mark);
    // The glyph alone, size pixels square, for the cell editor.
    static QPixmap pixmap(GameMarks::Mark mark, int size, qreal devicePixelRatio);
    // The width the glyph takes at the right of a cell this high.
    static int glyphWidth(int cellHeight) { return cellHeight; }

private:
    static void paintGlyph(QPainter *painter, const QRectF &square, GameMarks::Mark mark);
};

} // namespace glossmere
