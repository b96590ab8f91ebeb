/*
 * Passes the entry table through unchanged, except for the column captions and a long cell's
 * displayed text, which is cut to its first bytes.
 */
#include "entrygridmodel.h"

#include "codepage.h"
#include "entrytable.h"

namespace glossmere {

EntryGridModel::EntryGridModel(EntryTable &table, QObject *parent)
    : QIdentityProxyModel(parent), m_table(table)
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

QVariant EntryGridModel::data(const QModelIndex &index, int role) const
{
    // Only rows below entryCount() are read from the table here; other rows and roles go to the
    // table's own data.
    if (role == Qt::DisplayRole && index.isValid() && index.row() < m_table.entryCount()) {
        const QByteArrayView bytes = index.column() == EntryTable::KeyColumn
                                         ? m_table.keyOf(index.row())
                                         : m_table.textOf(index.row());
        // A cell of 2049 bytes or more shows its first 2048 bytes, decoded, followed by an
        // ellipsis.
        if (bytes.size() > longestDrawn)
            return QString(CodePage::decode(bytes.first(longestDrawn)) + QChar(0x2026));
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace glossmere
