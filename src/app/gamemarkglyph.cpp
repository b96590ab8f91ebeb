/*
 * Draws the two game marks with QPainter, either into a grid cell (paintInCell: a bar at the left
 * edge plus the glyph at the right) or alone into a transparent pixmap for the cell editor
 * (pixmap). Both go through paintGlyph, which sets its own font, pen and brush on the painter it
 * is given, so paintInCell wraps it in save and restore, while pixmap hands it a fresh painter.
 */
#include "gamemarkglyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace glossmere {

namespace {

// Dark enough to stand out on the grid's white and on a selection's blue.
const QColor losesTextColor(0xC6, 0x28, 0x28);
const QColor worthALookColor(0xB2, 0x6A, 0x00);

} // namespace

void GameMarkGlyph::paintGlyph(QPainter *painter, const QRectF &square, GameMarks::Mark mark)
{
    // A 2-pixel margin on every side; in a 20-pixel square, inner is 16 high and the font gets
    // max(7, int(11.2)) = 11 pixels, never below 7 for tiny cells.
    const QRectF inner = square.adjusted(2, 2, -2, -2);
    QFont font = painter->font();
    font.setBold(true);
    font.setPixelSize(std::max(7, int(inner.height() * 0.7)));
    painter->setFont(font);
    if (mark == GameMarks::Mark::LosesText) {
        QPainterPath triangle;
        triangle.moveTo(inner.center().x(), inner.top());
        triangle.lineTo(inner.right(), inner.bottom());
        triangle.lineTo(inner.left(), inner.bottom());
        triangle.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(losesTextColor);
        painter->drawPath(triangle);
        painter->setPen(Qt::white);
        // The text box starts 20% lower so the "!" sits in the triangle's wide lower part rather
        // than its narrow tip.
        painter->drawText(inner.adjusted(0, inner.height() * 0.2, 0, 0), Qt::AlignCenter,
                          QStringLiteral("!"));
    } else {
        painter->setPen(QPen(worthALookColor, 1.5));
        painter->setBrush(Qt::white);
        // Inset by half the 1.5 pen width so the ring's stroke stays within inner.
        painter->drawEllipse(inner.adjusted(0.75, 0.75, -0.75, -0.75));
        painter->setPen(worthALookColor);
        painter->drawText(inner, Qt::AlignCenter, QStringLiteral("i"));
    }
}

void GameMarkGlyph::paintInCell(QPainter *painter, const QRect &cell, GameMarks::Mark mark)
{
    if (mark == GameMarks::Mark::None)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool loses = mark == GameMarks::Mark::LosesText;
    QPen bar(loses ? losesTextColor : worthALookColor, 3);
    bar.setCapStyle(Qt::FlatCap);
    if (!loses)
        bar.setDashPattern({1.0, 1.0});
    painter->setPen(bar);
    // A 3-wide pen centred at left + 1.5 covers exactly the first three pixel columns; bottom() +
    // 1 reaches the true lower edge, since QRect's bottom is top + height - 1.
    painter->drawLine(QPointF(cell.left() + 1.5, cell.top()),
                      QPointF(cell.left() + 1.5, cell.bottom() + 1));
    const int side = glyphWidth(cell.height());
    // right() + 1 is the cell's outer edge: a cell at x 0, 100 wide and 20 high has right() 99, so
    // the glyph square spans 80 to 100.
    paintGlyph(painter, QRectF(cell.right() + 1 - side, cell.top(), side, cell.height()), mark);
    painter->restore();
}

QPixmap GameMarkGlyph::pixmap(GameMarks::Mark mark, int size, qreal devicePixelRatio)
{
    // Sized in device pixels, then tagged with the ratio so the glyph is drawn in logical
    // size-by-size coordinates yet stays sharp.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (mark != GameMarks::Mark::None) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paintGlyph(&painter, QRectF(0, 0, size, size), mark);
    }
    return pixmap;
}

} // namespace glossmere
