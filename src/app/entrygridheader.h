#pragma once

#include <QHeaderView>

namespace glossmere {

// The grid's title row: a horizontal header of a fixed height, whose size
// hint is that height. Qt's own hint measures the titles in bold, which
// loads a font engine of its own at every start, for a height the fixed
// one overrides anyway.
class EntryGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    EntryGridHeader(int height, QWidget *parent);

    QSize sizeHint() const override;
};

} // namespace glossmere
