#include "entrygridmodel.h"

#include "entrytable.h"

namespace glossmere {

EntryGridModel::EntryGridModel(EntryTable &table, QObject *parent) : QIdentityProxyModel(parent)
{
    setSourceModel(&table);
}

QVariant EntryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == EntryTable::KeyColumn)
            return QStringLiteral("GXT-Name");
        if (section == EntryTable::TextColumn)
            return QStringLiteral("Text");
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

} // namespace glossmere
