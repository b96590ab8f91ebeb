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
};

} // namespace glossmere
