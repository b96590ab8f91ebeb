#include "entrytable.h"

#include "codepage.h"
#include "documenterror.h"
#include "memoryadvice.h"
#include "memoryroom.h"
#include "parallelwork.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cassert>
#include <new>
#include <system_error>
#include <utility>

namespace glossmere {

namespace {

QByteArray encodeOrThrow(QStringView text)
{
    if (auto bytes = CodePage::encode(text))
        return *bytes;
    throw DocumentError::unencodableCharacter(text, CodePage::firstUnencodable(text));
}

} // namespace

EntryTable::EntryTable(QObject *parent) : QAbstractTableModel(parent)
{
}

// ---- item model ---------------------------------------------------------

int EntryTable::rowCount(const QModelIndex &parent) const
{
    // An empty table shows one blank row, which is not an entry.
    return parent.isValid() ? 0 : static_cast<int>(std::max(entryCount(), qsizetype(1)));
}

int EntryTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : EntryColumns::columnCount;
}

QVariant EntryTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (isEmpty())
        return QString();
    const Record record = m_records.at(m_order.at(static_cast<std::size_t>(index.row())));
    return CodePage::decode(m_cells.view(index.column() == KeyColumn ? record.key : record.text));
}

Qt::ItemFlags EntryTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not editable through the model: the grid's cell editor writes a key
    // or a text with setKey() and setText(), whose rules (a key another
    // entry has, an "=") raise errors for the user to see.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- the table's operations ---------------------------------------------

void EntryTable::clear()
{
    const int oldRow = m_currentRow;
    beginResetModel();
    m_cells.clear();
    m_records.clear();
    std::vector<Id>().swap(m_freeIds);
    m_lines.clear();
    m_order.clear();
    m_keys.clear();
    m_history.clear();
    m_currentRow = 0;
    endResetModel();
    if (oldRow != m_currentRow)
        emit currentRowChanged(m_currentRow, oldRow);
}

void EntryTable::takeEntries(EntryTable &filled)
{
    assert(isEmpty() && &filled != this);
    // The views take their share once the reset ends, in code that cannot
    // fail cleanly: as a load does, ask for it before.
    if ((m_headroom > 0 || m_roomPerRow > 0) &&
        !MemoryRoom::available(std::size_t(filled.entryCount()) * m_roomPerRow + m_headroom))
        throw std::bad_alloc();
    const int oldRow = m_currentRow;
    beginResetModel();
    std::swap(m_cells, filled.m_cells);
    std::swap(m_records, filled.m_records);
    std::swap(m_freeIds, filled.m_freeIds);
    std::swap(m_lines, filled.m_lines);
    std::swap(m_order, filled.m_order);
    std::swap(m_keys, filled.m_keys);
    m_history.clear();
    m_currentRow = 0;
    endResetModel();
    filled.clear();
    if (oldRow != m_currentRow)
        emit currentRowChanged(m_currentRow, oldRow);
}

int EntryTable::append(const QByteArray &key, const QByteArray &text)
{
    return appendRow({key, {}, false}, {text, {}, false}, cutKey(key), nullptr);
}

qsizetype EntryTable::appendUnlessTaken(QByteArrayView key, QByteArrayView text)
{
    qsizetype taken = -1;
    appendRow({key, {}, false}, {text, {}, false}, cutKey(key), &taken);
    return taken;
}

qsizetype EntryTable::appendUnlessTaken(QByteArrayView key, QByteArrayView text, std::uint32_t hash)
{
    assert(!key.contains('=') && hash == (key.isEmpty() ? 0 : KeyIndex::hashKey(key)));
    qsizetype taken = -1;
    appendRow({key, {}, false}, {text, {}, false}, {-1, hash}, &taken);
    return taken;
}

EntryTable::Staged EntryTable::stage(QByteArrayView key, QByteArrayView text, std::uint32_t hash)
{
    assert(!key.contains('=') && hash == (key.isEmpty() ? 0 : KeyIndex::hashKey(key)));
    m_keys.prefetch(hash);
    const Cell keyCell = m_cells.add(key);
    return {keyCell, m_cells.add(text), hash};
}

qsizetype EntryTable::appendStaged(const Staged &staged)
{
    qsizetype taken = -1;
    const int row =
        appendRow({m_cells.view(staged.key), staged.key, true},
                  {m_cells.view(staged.text), staged.text, true}, {-1, staged.hash}, &taken);
    if (row < 0) {
        m_cells.release(staged.key);
        m_cells.release(staged.text);
    }
    return taken;
}

int EntryTable::appendRow(Source key, Source text, KeyCut cut, qsizetype *taken)
{
    const qsizetype entriesBefore = entryCount();
    const int row = addEntry(key, text, cut, m_order.size(), true, taken);
    if (row >= 0 && recording()) {
        if (entryCount() > entriesBefore) {
            m_history.recordInsert(row, keyOf(row), textOf(row));
        } else {
            // The blank current entry took the key and the text.
            m_history.recordEdit(EditHistory::Kind::Key, row, {}, keyOf(row));
            m_history.seal();
            m_history.recordEdit(EditHistory::Kind::Text, row, {}, textOf(row));
            m_history.seal();
        }
    }
    return row;
}

EntryTable::Filling::Filling(EntryTable &table) : m_table(table)
{
    assert(!table.m_bulkLoading);
    table.beginResetModel();
    table.m_bulkLoading = true;
}

EntryTable::Filling::~Filling()
{
    m_table.m_bulkLoading = false;
    m_table.endResetModel();
}

void EntryTable::reserve(std::size_t entries, qsizetype bytes)
{
    const bool fresh = m_records.size() == 0;
    m_records.reserve(entries);
    if (fresh)
        MemoryAdvice::preferHugePages(m_records.data(), entries * sizeof(std::uint64_t));
    m_keys.reserve(entries, keysOfIds());
    m_cells.reserveAdded(bytes);
}

int EntryTable::append(QStringView key, QStringView text)
{
    return append(encodeOrThrow(key), encodeOrThrow(text));
}

void EntryTable::insert(const QByteArray &key, const QByteArray &text)
{
    const int row = addEntry({key, {}, false}, {text, {}, false}, cutKey(key),
                             static_cast<std::size_t>(m_currentRow), false);
    if (recording())
        m_history.recordInsert(row, keyOf(row), textOf(row));
}

QByteArray EntryTable::keyAtRow(int row) const
{
    if (isEmpty())
        return {};
    checkRow(row);
    return keyOfId(idAtRow(row)).toByteArray();
}

QByteArray EntryTable::textForKey(QByteArrayView key) const
{
    if (key.isEmpty()) {
        // The empty key is not indexed: the first entry without a key.
        for (qsizetype i = 0; i < entryCount(); ++i) {
            if (keyOf(i).isEmpty())
                return textOf(i).toByteArray();
        }
        return {};
    }
    const Id id = m_keys.find(key, KeyIndex::hashKey(key), [this](Id i) { return keyOfId(i); });
    return id == KeyIndex::noId ? QByteArray() : m_cells.view(m_records.at(id).text).toByteArray();
}

void EntryTable::setCurrentRow(int row)
{
    row = std::clamp(row, 0, rowCount() - 1);
    if (row == m_currentRow)
        return;
    const int previous = std::exchange(m_currentRow, row);
    emit currentRowChanged(row, previous);
}

void EntryTable::deleteRow(int row)
{
    checkRow(row);
    const bool moveUp = m_currentRow == rowCount() - 1 && entryCount() > 1;
    if (moveUp)
        m_currentRow -= 1;
    if (recording())
        m_history.recordRemove(row, keyOf(row), textOf(row));
    removeEntry(row);
    if (moveUp)
        emit currentRowChanged(m_currentRow, m_currentRow + 1);
}

// Removes the entry at position; the current row stays, unless it is past
// the rows left.
void EntryTable::removeEntry(qsizetype position)
{
    const int row = static_cast<int>(position);
    const Id id = idAtRow(row);
    m_records.reserveEdit();
    const Record record = m_records.at(id);
    const bool lastEntry = entryCount() == 1;
    if (!lastEntry)
        beginRemoveRows({}, row, row);
    m_order.erase(static_cast<std::size_t>(row));
    const QByteArrayView key = m_cells.view(record.key);
    if (!key.isEmpty())
        m_keys.remove(KeyIndex::hashKey(key), id, keysOfIds());
    m_cells.release(record.key);
    m_cells.release(record.text);
    m_records.set(id, {});
    m_freeIds.push_back(id);
    if (lastEntry)
        notifyRowChanged(0); // the row stays, as the blank row of an empty table
    else
        endRemoveRows();
    if (m_currentRow > rowCount() - 1)
        setCurrentRow(rowCount() - 1);
}

void EntryTable::setKey(int row, const QByteArray &key)
{
    if (key.contains('='))
        throw DocumentError(QStringLiteral("Key may not contain equals sign (\"=\")"));
    if (!isEmpty())
        checkRow(row);
    const std::uint32_t hash = key.isEmpty() ? 0 : KeyIndex::hashKey(key);
    if (!key.isEmpty())
        checkUnique(key, hash, isEmpty() ? KeyIndex::noId : idAtRow(row));
    row = entryRowForEdit(row);

    const Id id = idAtRow(row);
    m_records.reserveEdit();
    Record record = m_records.at(id);
    const QByteArrayView oldKey = m_cells.view(record.key);
    // The old bytes may be overwritten in place.
    const QByteArray before = recording() ? oldKey.toByteArray() : QByteArray();
    if (!oldKey.isEmpty())
        m_keys.remove(KeyIndex::hashKey(oldKey), id, keysOfIds());
    record.key = m_cells.replace(record.key, key);
    m_records.set(id, record);
    if (!key.isEmpty())
        m_keys.insert(hash, id, keysOfIds());
    if (recording())
        m_history.recordEdit(EditHistory::Kind::Key, row, before, key);
    notifyRowChanged(row);
    compactIfWorthIt();
}

void EntryTable::setText(int row, const QByteArray &text)
{
    row = entryRowForEdit(row);
    const Id id = idAtRow(row);
    m_records.reserveEdit();
    Record record = m_records.at(id);
    const QByteArray before = recording() ? m_cells.view(record.text).toByteArray() : QByteArray();
    record.text = m_cells.replace(record.text, text);
    m_records.set(id, record);
    if (recording())
        m_history.recordEdit(EditHistory::Kind::Text, row, before, text);
    notifyRowChanged(row);
    compactIfWorthIt();
}

void EntryTable::setKey(int row, QStringView key)
{
    setKey(row, encodeOrThrow(key));
}

void EntryTable::setText(int row, QStringView text)
{
    setText(row, encodeOrThrow(text));
}

qsizetype EntryTable::setCells(const std::vector<CellEdit> &edits, const RefusedEdit &refused)
{
    EditHistory::CellEdits done;
    qsizetype changed = 0;
    int first = 0;
    int last = 0;
    for (const CellEdit &edit : edits) {
        const int row = int(edit.entry);
        checkRow(row);
        const Id id = idAtRow(row);
        const Record record = m_records.at(id);
        const QByteArrayView before =
            m_cells.view(edit.column == KeyColumn ? record.key : record.text);
        if (before == QByteArrayView(edit.bytes))
            continue;
        if (edit.column == KeyColumn) {
            try {
                if (edit.bytes.contains('='))
                    throw DocumentError(QStringLiteral("Key may not contain equals sign (\"=\")"));
                if (!edit.bytes.isEmpty())
                    checkUnique(edit.bytes, KeyIndex::hashKey(edit.bytes), id);
            } catch (const DocumentError &error) {
                refused(edit, error);
                continue;
            }
        }
        if (recording())
            done.add(edit.entry, edit.column, before, edit.bytes);
        storeCell(id, edit.column, edit.bytes);
        first = changed == 0 ? row : first;
        last = row;
        ++changed;
    }
    if (changed == 0)
        return 0;
    if (recording()) {
        m_history.seal();
        m_history.recordCells(std::move(done));
    }
    notifyRowsChanged(first, last);
    compactIfWorthIt();
    return changed;
}

// Stores a cell's bytes, the key index kept up with a key.
void EntryTable::storeCell(Id id, int column, QByteArrayView bytes)
{
    m_records.reserveEdit();
    Record record = m_records.at(id);
    if (column == TextColumn) {
        record.text = m_cells.replace(record.text, bytes);
        m_records.set(id, record);
        return;
    }
    const QByteArrayView oldKey = m_cells.view(record.key);
    if (!oldKey.isEmpty())
        m_keys.remove(KeyIndex::hashKey(oldKey), id, keysOfIds());
    record.key = m_cells.replace(record.key, bytes);
    m_records.set(id, record);
    if (!bytes.isEmpty())
        m_keys.insert(KeyIndex::hashKey(bytes), id, keysOfIds());
}

qsizetype EntryTable::lineOf(qsizetype entry) const
{
    return qsizetype(m_lines.at(m_order.at(static_cast<std::size_t>(entry))));
}

// The entries that have a line are in the order of their lines: the table
// moves no entry, it only adds and removes them. The first one on line or
// after it is the first one in table order.
qsizetype EntryTable::entryFromLine(qsizetype line) const
{
    qsizetype found = -1;
    m_order.visitForward(0, m_order.size(), [&](std::size_t position, Id id) {
        const auto at = qsizetype(m_lines.at(id));
        if (at == 0 || at < line)
            return true; // no line, or one before line
        found = qsizetype(position);
        return false;
    });
    return found;
}

qsizetype EntryTable::entryWithKey(QByteArrayView key) const
{
    if (key.isEmpty())
        return -1;
    const Id id = m_keys.find(key, KeyIndex::hashKey(key), [this](Id i) { return keyOfId(i); });
    return id == KeyIndex::noId ? -1 : positionOf(id);
}

void EntryTable::linesWritten(qsizetype linesBefore, bool (*hasLine)(QByteArrayView key)) const
{
    m_lines.assign(m_records.size());
    auto line = static_cast<std::uint32_t>(linesBefore);
    m_order.forEach([&](Id id) {
        if (hasLine(keyOfId(id)))
            m_lines.set(id, ++line);
    });
}

QByteArrayView EntryTable::keyOf(qsizetype entry) const
{
    return keyOfId(m_order.at(static_cast<std::size_t>(entry)));
}

QByteArrayView EntryTable::textOf(qsizetype entry) const
{
    return m_cells.view(m_records.at(m_order.at(static_cast<std::size_t>(entry))).text);
}

bool EntryTable::isBlank(qsizetype entry) const
{
    const Record record = m_records.at(m_order.at(static_cast<std::size_t>(entry)));
    return record.key.length == 0 && record.text.length == 0;
}

bool EntryTable::isKeyTaken(QByteArrayView key, int exceptRow) const
{
    if (key.isEmpty())
        return false;
    const Id id = m_keys.find(key, KeyIndex::hashKey(key), [this](Id i) { return keyOfId(i); });
    if (id == KeyIndex::noId)
        return false;
    return exceptRow < 0 || exceptRow >= entryCount() || id != idAtRow(exceptRow);
}

std::size_t EntryTable::memoryUsage() const
{
    return sizeof(*this) + m_cells.memoryUsage() + m_records.memoryUsage() +
           m_freeIds.capacity() * sizeof(Id) + m_order.memoryUsage() + m_keys.memoryUsage() +
           m_lines.memoryUsage();
}

void EntryTable::setRoomNeeded(std::size_t perRow, std::size_t headroom)
{
    m_roomPerRow = perRow;
    m_headroom = headroom;
}

void EntryTable::ensureRoomForStep(std::size_t extra, bool mayAddRow) const
{
    if (m_headroom == 0 && m_roomPerRow == 0)
        return;
    // A container that is full is copied whole when it grows, old and new
    // side by side; one that has room takes a step without a copy.
    const auto growth = [](std::size_t size, std::size_t capacity, std::size_t item) {
        return size + 1 > capacity ? 3 * std::max<std::size_t>(capacity, 16) * item : 0;
    };
    std::size_t step = extra + m_headroom;
    step += m_records.growthBytes();
    step += growth(m_freeIds.size(), m_freeIds.capacity(), sizeof(Id));
    step += m_keys.growthBytes();
    step += m_lines.growthBytes();
    step += m_order.growthBytes();
    // The added text grows by copying; the history may give a step back
    // whatever it holds; a block of the row order splits.
    step += 2 * (m_cells.memoryUsage() - std::size_t(m_cells.adopted().capacity()));
    step += m_history.memoryUsage();
    step += std::size_t(1) << 20;
    // The views copy what they keep of every row when a row comes.
    if (mayAddRow)
        step += std::size_t(rowCount() + 1) * m_roomPerRow;
    if (!MemoryRoom::available(step))
        throw std::bad_alloc();
}

// ---- undo and redo ------------------------------------------------------

std::optional<EntryTable::ChangedCell> EntryTable::undo()
{
    return replay(true);
}

std::optional<EntryTable::ChangedCell> EntryTable::redo()
{
    return replay(false);
}

std::optional<EntryTable::ChangedCell> EntryTable::replay(bool reverting)
{
    if (reverting ? !m_history.canUndo() : !m_history.canRedo())
        return std::nullopt;
    const QScopedValueRollback replaying(m_replaying, true);
    const ChangedCell place = apply(reverting ? m_history.toUndo() : m_history.toRedo(), reverting);
    if (reverting)
        m_history.undone();
    else
        m_history.redone();
    return place;
}

// Makes change again, or reverts it. Every check comes before the table
// changes, so a refused step leaves the table as it was.
EntryTable::ChangedCell EntryTable::apply(const EditHistory::Change &change, bool reverting)
{
    using Kind = EditHistory::Kind;
    const qsizetype position = change.entry;
    const int row = static_cast<int>(position);
    const bool wholeEntry = change.kind == Kind::Insert || change.kind == Kind::Remove;
    const bool adds = wholeEntry && (change.kind == Kind::Insert) != reverting;
    if (position < 0 || position > entryCount() || (!adds && position == entryCount()))
        throw DocumentError::indexOutOfBounds(position);
    // The cells it puts back are stored anew, and the store may grow to
    // twice what they add up to: an undone deletion of a text of tens of
    // megabytes takes as much again, which the history's share of the room
    // does not cover.
    ensureRoomForStep(2 * bytesStoredBy(change, reverting), adds);
    switch (change.kind) {
    case Kind::Key:
        setKey(row, reverting ? change.key : change.edited);
        return {row, KeyColumn};
    case Kind::Text:
        setText(row, reverting ? change.text : change.edited);
        return {row, TextColumn};
    case Kind::Cells:
        return applyCells(*change.cells, reverting);
    case Kind::Insert:
    case Kind::Remove:
        break;
    }
    if (adds)
        insertEntry(position, change.key, change.text);
    else
        removeEntry(position);
    return {std::clamp(row, 0, rowCount() - 1), -1};
}

// The bytes that apply() stores in the cells for change: the cell it sets,
// the entry it adds, or each cell of a Cells step whole as it becomes.
std::size_t EntryTable::bytesStoredBy(const EditHistory::Change &change, bool reverting) const
{
    using Kind = EditHistory::Kind;
    switch (change.kind) {
    case Kind::Key:
        return std::size_t((reverting ? change.key : change.edited).size());
    case Kind::Text:
        return std::size_t((reverting ? change.text : change.edited).size());
    case Kind::Insert:
    case Kind::Remove:
        return (change.kind == Kind::Insert) != reverting
                   ? std::size_t(change.key.size() + change.text.size())
                   : 0;
    case Kind::Cells:
        break;
    }
    std::size_t bytes = 0;
    change.cells->visit(false, [&](const EditHistory::CellEdits::Splice &splice, QByteArrayView out,
                                   QByteArrayView in) {
        if (splice.entry >= entryCount())
            return; // refused by applyCells()
        const Record record = m_records.at(m_order.at(std::size_t(splice.entry)));
        bytes += (splice.column == KeyColumn ? record.key : record.text).length +
                 std::size_t((reverting ? out : in).size());
    });
    return bytes;
}

// Makes a Cells step again, or reverts it from its last cell. The keys go
// first, each checked against the table as it is by then, and are put back
// when one is refused; the texts, which no rule can refuse, follow.
EntryTable::ChangedCell EntryTable::applyCells(const EditHistory::CellEdits &cells, bool reverting)
{
    using Splice = EditHistory::CellEdits::Splice;
    cells.visit(false, [&](const Splice &splice, QByteArrayView, QByteArrayView) {
        if (splice.entry >= entryCount())
            throw DocumentError::indexOutOfBounds(splice.entry);
    });
    auto changedCell = [&](const Splice &splice, QByteArrayView out, QByteArrayView in) {
        const Id id = m_order.at(std::size_t(splice.entry));
        const Record record = m_records.at(id);
        const QByteArrayView cell =
            m_cells.view(splice.column == KeyColumn ? record.key : record.text);
        return std::pair(id, reverting ? EditHistory::CellEdits::spliced(cell, splice, in, out)
                                       : EditHistory::CellEdits::spliced(cell, splice, out, in));
    };
    std::vector<std::pair<Id, QByteArray>> keysBefore;
    try {
        cells.visit(reverting, [&](const Splice &splice, QByteArrayView out, QByteArrayView in) {
            if (splice.column != KeyColumn)
                return;
            const auto [id, key] = changedCell(splice, out, in);
            if (!key.isEmpty())
                checkUnique(key, KeyIndex::hashKey(key), id);
            keysBefore.emplace_back(id, keyOfId(id).toByteArray());
            storeCell(id, KeyColumn, key);
        });
    } catch (const DocumentError &) {
        for (auto it = keysBefore.rbegin(); it != keysBefore.rend(); ++it)
            storeCell(it->first, KeyColumn, it->second);
        throw;
    }
    cells.visit(reverting, [&](const Splice &splice, QByteArrayView out, QByteArrayView in) {
        if (splice.column == KeyColumn)
            return;
        const auto [id, text] = changedCell(splice, out, in);
        storeCell(id, TextColumn, text);
    });
    const Splice &first = cells.first();
    notifyRowsChanged(int(first.entry), int(cells.last().entry));
    compactIfWorthIt();
    return {int(first.entry), first.column};
}

void EntryTable::insertEntry(qsizetype position, const QByteArray &key, const QByteArray &text)
{
    addEntry({key, {}, false}, {text, {}, false}, cutKey(key), position, false);
}

// ---- bulk load ----------------------------------------------------------

EntryTable::BulkLoad::BulkLoad(EntryTable &table, QByteArray content) : m_table(table)
{
    assert(table.isEmpty());
    table.m_cells.clear();
    table.m_history.clear();
    table.m_cells.adopt(std::move(content));
    table.beginResetModel();
    table.m_bulkLoading = true;
}

EntryTable::BulkLoad::~BulkLoad()
{
    if (!m_indexed) {
        // A load that failed before its entries were checked takes none.
        m_table.m_records.clear();
        m_table.m_lines.clear();
        m_table.m_keys.clear();
        m_table.m_order.clear();
        std::vector<Id>().swap(m_table.m_freeIds);
    }
    m_table.m_bulkLoading = false;
    m_table.endResetModel();
}

void EntryTable::BulkLoad::reserve(const std::vector<std::size_t> &bounds)
{
    EntryTable &table = m_table;
    // Each part's ids start a block of lines of their own, so that no two
    // parts set the lines of one block.
    constexpr std::size_t block = LineNumbers::blockSize;
    m_parts.assign(bounds.size(), {});
    std::size_t ids = 0;
    std::size_t entries = 0;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        Part &part = m_parts[i];
        part.m_table = &table;
        part.m_first = part.m_next = Id(ids);
        ids += (bounds[i] + block - 1) / block * block;
        entries += bounds[i];
    }
    // Room for some entries more, so that the first ones the user adds do
    // not copy the whole list of records; the key index has room of its
    // own beyond its fresh load.
    const std::size_t records = ids + ids / 16 + 1024;
    // Checked before anything is taken: the views take their share of every
    // row only once the load ends, in code that cannot fail cleanly. Without
    // the room the load fails here, the table still empty.
    if (table.m_headroom > 0 || table.m_roomPerRow > 0) {
        // A packed record, a line number, a key index slot (at 0.6) and a
        // hash while the load lasts.
        const std::size_t perEntry = sizeof(std::uint64_t) + 1 + 7 + 4 + table.m_roomPerRow;
        if (!MemoryRoom::available(records * perEntry + table.m_headroom))
            throw std::bad_alloc();
    }
    table.m_records.clear();
    table.m_records.reserve(records);
    MemoryAdvice::preferHugePages(table.m_records.data(), records * sizeof(std::uint64_t));
    table.m_records.resizeForFill(ids);
    table.m_lines.clear();
    table.m_lines.reserve(records);
    table.m_lines.assign(ids);
    table.m_keys.clear();
    table.m_keys.reserve(entries);
    m_hashes.reset(new std::uint32_t[ids]);
    m_ids = ids;
    for (Part &part : m_parts)
        part.m_hashes = m_hashes.get();
}

void EntryTable::BulkLoad::Part::addJoined(Id id, Record record, const Entry &entry)
{
    // What append does with a key cut at "=": the rest of it goes in front
    // of the text. The texts of the part are put in the cell store once all
    // is read.
    m_table->m_records.setPacked(id, {});
    const QByteArrayView content = m_table->m_cells.adopted();
    const QByteArray joined =
        joinedText(content.sliced(entry.keyStart, entry.keyLength), entry.equals,
                   content.sliced(entry.textStart, entry.textLength));
    record.text = {std::uint32_t(m_texts.size()), std::uint32_t(joined.size())};
    m_wide.push_back({id, record, true});
    m_texts.append(joined);
}

void EntryTable::BulkLoad::Part::addOwn(QByteArrayView key, QByteArrayView text, std::uint32_t hash,
                                        qsizetype line)
{
    assert(!key.contains('=') && hash == (key.isEmpty() ? 0 : KeyIndex::hashKey(key)));
    const Id id = m_next++;
    m_hashes[id] = hash;
    if (!m_table->m_lines.setInPlace(id, std::uint32_t(line)))
        addLine(id, std::uint32_t(line));
    m_table->m_records.setPacked(id, {});
    const auto at = std::uint32_t(m_texts.size());
    const Record record{{at, std::uint32_t(key.size())},
                        {at + std::uint32_t(key.size()), std::uint32_t(text.size())}};
    m_wide.push_back({id, record, true, true});
    m_texts.append(key);
    m_texts.append(text);
}

void EntryTable::BulkLoad::Part::addWide(Id id, const Record &record)
{
    m_wide.push_back({id, record, false});
}

void EntryTable::BulkLoad::Part::addLine(Id id, std::uint32_t line)
{
    m_lines.emplace_back(id, line);
}

void EntryTable::BulkLoad::index(bool twoThreads)
{
    takeWhatDidNotFit();
    Duplicate duplicate;
    if (!twoThreads || !indexInHalves()) {
        // On one thread, or where the two found a key twice (or could not
        // take every key): in order, which stops at the first key an
        // earlier entry has.
        m_table.m_keys.clear();
        m_table.m_keys.reserve(m_ids);
        duplicate = indexInOrder();
    }
    keep(duplicate);
}

// What the parts kept aside: records that did not pack (with the texts of
// keys cut at "=", which go to the cell store), lines that did not fit in
// place, and the lines of later stretches moved after those of the earlier.
void EntryTable::BulkLoad::takeWhatDidNotFit()
{
    EntryTable &table = m_table;
    for (Part &part : m_parts) {
        const std::uint32_t base =
            part.m_texts.isEmpty() ? 0 : table.m_cells.add(part.m_texts).offset;
        for (Part::Wide &wide : part.m_wide) {
            if (wide.ownText)
                wide.record.text.offset += base;
            if (wide.ownKey)
                wide.record.key.offset += base;
            table.m_records.set(wide.id, wide.record);
        }
        if (part.m_linesBefore > 0)
            table.m_lines.shift(part.m_first, part.m_next, part.m_linesBefore);
        for (const auto &[id, line] : part.m_lines)
            table.m_lines.set(id, line + part.m_linesBefore);
        part.m_wide = {};
        part.m_texts = {};
        part.m_lines = {};
    }
}

// Indexes every key in order, as append would, and stops at the first one
// the index has already.
EntryTable::BulkLoad::Duplicate EntryTable::BulkLoad::indexInOrder()
{
    EntryTable &table = m_table;
    KeyIndex &keys = table.m_keys;
    const auto keyOf = [&table](Id id) { return table.keyOfId(id); };
    // The slot of each key is fetched a few keys ahead of its lookup.
    constexpr Id ahead = 16;
    for (const Part &part : m_parts) {
        for (Id id = part.m_first; id < part.m_next; ++id) {
            if (id + ahead < part.m_next)
                keys.prefetch(m_hashes[id + ahead]);
            const std::uint32_t hash = m_hashes[id];
            const QByteArrayView key = table.keyOfId(id);
            if (key.isEmpty())
                continue;
            const Id found = keys.insertUnique(key, hash, id, keyOf);
            if (found != KeyIndex::noId)
                return {id, found};
        }
    }
    return {};
}

// Indexes the keys on two threads, each taking those of one half of the
// index. Returns false, with what either did still in the index, where a
// key was found twice or a key could not be taken without growing the
// index: indexInOrder() must then do it all again, as it alone finds which
// key came twice first.
bool EntryTable::BulkLoad::indexInHalves()
{
    EntryTable &table = m_table;
    KeyIndex &keys = table.m_keys;
    const auto keyOf = [&table](Id id) { return table.keyOfId(id); };
    // What each thread found, written when it is done: counted in places of
    // its own, not next to the other's, which would take the cache line
    // from one core to the other at each key.
    std::array<std::size_t, 2> added{};
    std::array<bool, 2> found{};
    std::array<std::vector<Id>, 2> left;
    const auto indexHalf = [&](int half) {
        std::size_t addedHere = 0;
        std::vector<Id> leftHere;
        const auto done = [&](bool foundHere) {
            added[std::size_t(half)] = addedHere;
            found[std::size_t(half)] = foundHere;
            left[std::size_t(half)] = std::move(leftHere);
        };
        // The ids of the half in batches, picked without a branch, which
        // would be as often wrong as right; the slot of each key fetched a
        // few keys ahead of its lookup.
        constexpr Id batchSize = 256;
        constexpr int ahead = 16;
        std::array<Id, batchSize> batch;
        for (const Part &part : m_parts) {
            for (Id from = part.m_first; from < part.m_next; from += batchSize) {
                const Id to = std::min<Id>(from + batchSize, part.m_next);
                int count = 0;
                for (Id id = from; id < to; ++id) {
                    batch[std::size_t(count)] = id;
                    count += KeyIndex::halfOf(m_hashes[id]) == half ? 1 : 0;
                }
                for (int i = 0; i < std::min(ahead, count); ++i)
                    keys.prefetch(m_hashes[batch[std::size_t(i)]]);
                for (int i = 0; i < count; ++i) {
                    if (i + ahead < count)
                        keys.prefetch(m_hashes[batch[std::size_t(i + ahead)]]);
                    const Id id = batch[std::size_t(i)];
                    const QByteArrayView key = table.keyOfId(id);
                    if (key.isEmpty())
                        continue;
                    const KeyIndex::Outcome outcome =
                        keys.insertInHalf(half, key, m_hashes[id], id, keyOf, addedHere);
                    if (outcome.placement == KeyIndex::Placement::Found) {
                        done(true);
                        return;
                    }
                    if (outcome.placement == KeyIndex::Placement::Left)
                        leftHere.push_back(id);
                }
            }
        }
        done(false);
    };
    try {
        ParallelWork::run(true, indexHalf);
    } catch (const std::system_error &) {
        return false; // no second thread: what was indexed is cleared
    }
    keys.countAdded(added[0] + added[1]);
    if (found[0] || found[1])
        return false;
    // The keys left at the end of a half: after all others, which is no
    // matter for an index without a key twice.
    for (const std::vector<Id> &ids : left) {
        for (const Id id : ids) {
            if (keys.insertUnique(table.keyOfId(id), m_hashes[id], id, keyOf) != KeyIndex::noId)
                return false;
        }
    }
    return true;
}

// Makes the entries before duplicate (all where there is none) the
// table's, in the order of the parts; the ids between parts are free. At
// a duplicate, raises its error.
void EntryTable::BulkLoad::keep(Duplicate duplicate)
{
    EntryTable &table = m_table;
    const Id end = duplicate.id;
    QString key;
    QByteArray keyBytes;
    qsizetype line = 0;
    qsizetype firstLine = 0;
    if (end != KeyIndex::noId) {
        keyBytes = table.keyOfId(end).toByteArray();
        key = CodePage::decode(keyBytes);
        line = table.m_lines.at(end);
        firstLine = table.m_lines.at(duplicate.existing);
    }
    // The ids no part set, between the parts and after the last, are blank.
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        const Id to = i + 1 < m_parts.size() ? m_parts[i + 1].m_first : Id(m_ids);
        for (Id id = m_parts[i].m_next; id < to; ++id)
            table.m_records.setPacked(id, {});
    }
    Id kept = 0; // ids below it are entries or free
    for (const Part &part : m_parts) {
        if (part.m_first >= end)
            break;
        for (Id free = kept; free < part.m_first; ++free)
            table.m_freeIds.push_back(free);
        kept = std::min(part.m_next, end);
        table.m_order.pushRun(part.m_first, kept - part.m_first);
    }
    // The texts of the entries dropped are garbage of the cell store.
    for (Id id = kept; id < table.m_records.size(); ++id)
        table.m_cells.release(table.m_records.at(id).text);
    table.m_records.truncate(kept);
    m_hashes.reset();
    m_indexed = true;
    if (end != KeyIndex::noId)
        throw DocumentError::duplicateKey(key, table.positionOf(duplicate.existing))
            .atLine(line, keyBytes, firstLine);
}

// ---- internals ----------------------------------------------------------

// Adds an entry at position, or fills the blank current entry when
// mayFillBlank. A key with "=" is cut there: in a new entry the rest of it
// goes in front of the text, into a filled blank entry it is lost.
EntryTable::KeyCut EntryTable::cutKey(QByteArrayView key)
{
    const qsizetype equals = key.indexOf('=');
    const QByteArrayView kept = equals < 0 ? key : key.first(equals);
    return {equals, kept.isEmpty() ? 0 : KeyIndex::hashKey(kept)};
}

int EntryTable::addEntry(Source key, Source text, KeyCut cut, qsizetype position, bool mayFillBlank,
                         qsizetype *taken)
{
    const qsizetype equals = cut.equals;
    const QByteArrayView keyBytes = equals < 0 ? key.bytes : key.bytes.first(equals);
    const std::uint32_t hash = cut.hash;
    const bool fillBlank = mayFillBlank && m_currentRow < entryCount() && isBlank(m_currentRow);
    m_records.reserveEdit();

    // One probe of the index checks the key and takes its slot for the id
    // the entry gets, before anything else changes; a failure after it
    // gives the slot back.
    const Id id = fillBlank           ? idAtRow(m_currentRow)
                  : m_freeIds.empty() ? Id(m_records.size())
                                      : m_freeIds.back();
    if (!keyBytes.isEmpty()) {
        const Id found =
            m_keys.insertUnique(keyBytes, hash, id, [this](Id i) { return keyOfId(i); });
        if (found != KeyIndex::noId) {
            if (!taken)
                throw DocumentError::duplicateKey(CodePage::decode(keyBytes), positionOf(found));
            *taken = positionOf(found);
            return -1;
        }
    }
    try {
        Record record;
        if (key.adopted)
            record.key = {key.cell.offset, static_cast<std::uint32_t>(keyBytes.size())};
        else
            record.key = m_cells.add(keyBytes);
        if (equals >= 0 && !fillBlank)
            record.text = m_cells.add(joinedText(key.bytes, equals, text.bytes));
        else
            record.text = store(text);

        if (fillBlank) {
            m_records.set(id, record);
            notifyRowChanged(m_currentRow);
            return m_currentRow;
        }
        const bool wasEmpty = isEmpty();
        const int modelRow = static_cast<int>(position);
        if (!m_bulkLoading && !wasEmpty)
            beginInsertRows({}, modelRow, modelRow);
        newRecord(record);
        m_order.insert(static_cast<std::size_t>(position), id);
        if (wasEmpty)
            notifyRowChanged(0); // the blank row of the empty table became this entry
        else if (!m_bulkLoading)
            endInsertRows();
        return modelRow;
    } catch (...) {
        if (!keyBytes.isEmpty())
            m_keys.remove(hash, id, keysOfIds());
        throw;
    }
}

QByteArray EntryTable::joinedText(QByteArrayView key, qsizetype equals, QByteArrayView text)
{
    QByteArray joined;
    joined.reserve(key.size() - equals + text.size());
    joined.append(key.sliced(equals + 1)).append('=').append(text);
    return joined;
}

EntryTable::Cell EntryTable::store(Source source)
{
    return source.adopted ? source.cell : m_cells.add(source.bytes);
}

void EntryTable::checkUnique(QByteArrayView key, std::uint32_t hash, Id self) const
{
    const Id found = m_keys.find(key, hash, [this](Id i) { return keyOfId(i); });
    if (found != KeyIndex::noId && found != self)
        throw DocumentError::duplicateKey(CodePage::decode(key), positionOf(found));
}

EntryTable::Id EntryTable::newRecord(const Record &record)
{
    Id id;
    if (!m_freeIds.empty()) {
        id = m_freeIds.back();
        m_records.set(id, record);
        m_freeIds.pop_back();
    } else {
        id = static_cast<Id>(m_records.size());
        m_records.push(record);
    }
    if (id < m_lines.size())
        m_lines.set(id, 0); // a new entry, not the one the id was
    return id;
}

// Where the entry with id is in the order; only a failure asks, so a walk
// over the order does.
qsizetype EntryTable::positionOf(Id id) const
{
    // A table filled in order and not edited since has each id at its own
    // position.
    if (id < m_order.size() && m_order.at(id) == id)
        return qsizetype(id);
    qsizetype position = 0;
    qsizetype found = -1;
    m_order.forEach([&](Id other) {
        if (other == id)
            found = position;
        ++position;
    });
    return found;
}

EntryTable::Id EntryTable::idAtRow(int row) const
{
    return m_order.at(static_cast<std::size_t>(row));
}

// The entry row an edit of row goes to: typing into the blank row of an
// empty table makes it an entry first.
int EntryTable::entryRowForEdit(int row)
{
    if (isEmpty() && row == 0) {
        addEntry({{}, {}, false}, {{}, {}, false}, {-1, 0}, 0, false);
        if (recording())
            m_history.recordInsert(0, {}, {}, true);
        return 0;
    }
    checkRow(row);
    return row;
}

void EntryTable::checkRow(int row) const
{
    if (row < 0 || row >= entryCount())
        throw DocumentError::indexOutOfBounds(row);
}

void EntryTable::notifyRowChanged(int row)
{
    if (m_bulkLoading)
        return;
    emit dataChanged(index(row, KeyColumn), index(row, TextColumn));
}

void EntryTable::notifyRowsChanged(int first, int last)
{
    if (m_bulkLoading)
        return;
    emit dataChanged(index(first, KeyColumn), index(last, TextColumn));
}

void EntryTable::compactIfWorthIt()
{
    if (!m_cells.wantsCompaction())
        return;
    m_cells.compact([this](auto &&visit) { m_records.forEachCell(visit); });
}

} // namespace glossmere
