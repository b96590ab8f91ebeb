/*
 * A horizontal header held at one height, hinting its own length and that height.
 */
#include "entrygridheader.h"

namespace glossmere {

EntryGridHeader::EntryGridHeader(int height, QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setFixedHeight(height);
}

QSize EntryGridHeader::sizeHint() const
{
    return {length(), height()};
}

} // namespace glossmere
