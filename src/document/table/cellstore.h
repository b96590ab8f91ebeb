#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace glossmere {

// The bytes of every key and text of the entry table.
//
// A file's content is adopted as one buffer and its cells point into it, so
// opening a file copies nothing. Text that is set later goes into a second,
// growing buffer; a cell that is rewritten while it is the last one there
// (the cell being typed into) is rewritten in place, and the garbage of
// other rewrites is compacted away once it outweighs the live text.
class CellStore
{
public:
    struct Cell
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    void clear();
    // Takes content as the store's first buffer; the store must be empty.
    void adopt(QByteArray content);
    const QByteArray &adopted() const { return m_adopted; }
    // The cell of bytes [offset, offset + length) of the adopted buffer.
    static Cell adoptedCell(qsizetype offset, qsizetype length)
    {
        return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)};
    }

    QByteArrayView view(Cell cell) const;
    // Stores bytes, which must not point into this store's added buffer.
    Cell add(QByteArrayView bytes);
    // Room for bytes more added bytes, so that adding them copies nothing.
    void reserveAdded(qsizetype bytes);
    Cell replace(Cell old, QByteArrayView bytes);
    void release(Cell cell);

    bool wantsCompaction() const;
    // Moves every live added cell into a fresh buffer. forEachCell(visit)
    // must call visit(Cell &) on every cell that is in use.
    template <typename ForEachCell> void compact(ForEachCell &&forEachCell);

    std::size_t memoryUsage() const
    {
        return static_cast<std::size_t>(m_adopted.capacity() + m_added.capacity());
    }

private:
    bool isAdded(Cell cell) const
    {
        return cell.offset >= static_cast<std::uint32_t>(m_adopted.size());
    }
    void checkRoom(qsizetype extra) const;

    QByteArray m_adopted;
    QByteArray m_added;      // addressed from offset m_adopted.size() on
    qsizetype m_garbage = 0; // bytes of m_added no cell uses
};

template <typename ForEachCell> void CellStore::compact(ForEachCell &&forEachCell)
{
    QByteArray fresh;
    fresh.reserve(m_added.size() - m_garbage);
    const auto base = static_cast<std::uint32_t>(m_adopted.size());
    forEachCell([&](Cell &cell) {
        if (!isAdded(cell) || cell.length == 0)
            return;
        const std::uint32_t offset = base + static_cast<std::uint32_t>(fresh.size());
        fresh.append(view(cell));
        cell.offset = offset;
    });
    m_added = std::move(fresh);
    m_garbage = 0;
}

// Inline: reading a file and saving one ask it for every cell.
inline QByteArrayView CellStore::view(Cell cell) const
{
    if (cell.length == 0)
        return {};
    const auto base = static_cast<std::uint32_t>(m_adopted.size());
    if (cell.offset < base)
        return QByteArrayView(m_adopted.constData() + cell.offset, cell.length);
    return QByteArrayView(m_added.constData() + (cell.offset - base), cell.length);
}

} // namespace glossmere
