#pragma once

#include <QIdentityProxyModel>

namespace glossmere {

class EntryTable;

// The entry table as the grid shows it: the table's rows and cells, under
// the grid's column captions "GXT-Name" and "Text". The captions are the
// grid's, not the document's, so they live here and not in the table.
class EntryGridModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit EntryGridModel(EntryTable &table, QObject *parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A long cell is drawn by its beginning: laying out all of a text of
    // hundreds of megabytes, only to elide it to the cell's width, would take
    // longer than any paint may and more memory than the toolkit survives.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The most characters of a cell that are drawn, more than any screen
    // shows in a cell.
    static constexpr qsizetype longestDrawn = 2048;

private:
    EntryTable &m_table;
};

} // namespace glossmere
