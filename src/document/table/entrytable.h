#pragma once

#include "cellstore.h"
#include "edithistory.h"
#include "entrycolumns.h"
#include "keyindex.h"
#include "linenumbers.h"
#include "recordstore.h"
#include "roworder.h"

#include <QAbstractTableModel>
#include <QByteArray>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace glossmere {

class DocumentError;

// The document in memory: an ordered list of entries, each a key and a text,
// with unique non-empty keys ignoring case. It is also the model of the grid.
//
// Rows are counted from 0, as the item model counts them: row r is entry r.
// An empty table still has one row, blank and not an entry, so the table
// has max(entries, 1) rows. (The grid shows a title row above them; its
// numbering is the grid's own.)
//
// Keys and texts are the 8-bit bytes of the file (see CodePage). Failures are
// raised as DocumentError and leave the table unchanged.
class EntryTable : public QAbstractTableModel, public EntryColumns
{
    Q_OBJECT

    using Cell = CellStore::Cell;
    using Id = RowOrder::Id;
    using Record = RecordStore::Record;

public:
    explicit EntryTable(QObject *parent = nullptr);

    // Item model
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Removes every entry.
    void clear();
    // Fills the current row when it is a blank entry, else adds an entry at
    // the end. Returns the row used; the current row does not move.
    int append(const QByteArray &key, const QByteArray &text);
    int append(QStringView key, QStringView text);
    // Appends as append() does, but where another entry has the key, adds
    // nothing and returns that entry's position; returns -1 when it added.
    // For a program that fills a table from a source and tells each key
    // found twice itself: no exception at each.
    qsizetype appendUnlessTaken(QByteArrayView key, QByteArrayView text);
    // The same for a key without "=" whose hash the caller has already
    // (KeyIndex::hashKey(key)).
    qsizetype appendUnlessTaken(QByteArrayView key, QByteArrayView text, std::uint32_t hash);
    // Room for entries entries in all, and for bytes bytes of their cells
    // besides what the table holds, so that filling it copies none of its
    // lists as it grows.
    void reserve(std::size_t entries, qsizetype bytes);
    // A program that appends many entries (an import) may store the bytes
    // of each first and append it from them a little later: meanwhile what
    // the check of its key reads first is fetched into the cache. A key and
    // text stored, for a key without "=" of hash KeyIndex::hashKey(key):
    struct Staged
    {
        CellStore::Cell key;
        CellStore::Cell text;
        std::uint32_t hash;
    };
    Staged stage(QByteArrayView key, QByteArrayView text, std::uint32_t hash);
    // Appends a staged entry as appendUnlessTaken() does.
    qsizetype appendStaged(const Staged &staged);
    QByteArrayView stagedKey(const Staged &staged) const { return m_cells.view(staged.key); }

    // While it lasts, entries come without a model signal for each: the
    // views see one reset when it ends. For a program that fills a table
    // through append() and friends.
    class Filling
    {
    public:
        explicit Filling(EntryTable &table);
        ~Filling();
        Filling(const Filling &) = delete;
        Filling &operator=(const Filling &) = delete;

    private:
        EntryTable &m_table;
    };
    // Takes every entry of filled, a table filled apart (on another thread,
    // say), with its lines, in one reset of the views; filled is left empty
    // and this table, which must be empty, without history. Raises
    // std::bad_alloc, taking nothing, where the views' share of the rows
    // (setRoomNeeded()) cannot be had.
    void takeEntries(EntryTable &filled);
    // Adds an entry before the current row.
    void insert(const QByteArray &key, const QByteArray &text);
    // Key of row r; empty when the table holds no entry.
    QByteArray keyAtRow(int row) const;
    // Text of the entry whose key equals key ignoring case, or empty.
    QByteArray textForKey(QByteArrayView key) const;
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    // Removes the entry of row r; when the current row is the last row of
    // several entries, it first moves up by one.
    void deleteRow(int row);

    // In-place edits of row r. On the blank row of an empty table they make
    // that row an entry.
    void setKey(int row, const QByteArray &key);
    void setText(int row, const QByteArray &text);
    void setKey(int row, QStringView key);
    void setText(int row, QStringView text);

    // A cell's new bytes, for setCells().
    struct CellEdit
    {
        qsizetype entry;
        int column;
        QByteArray bytes;
    };
    using RefusedEdit = std::function<void(const CellEdit &, const DocumentError &)>;
    // Sets many cells (in table order) as one step of the history, with one
    // model signal for them all. A key edit that the table refuses as it is
    // by then (a key another entry has, an "=") is left out and given to
    // refused with the table's error; the rest are made. Returns how many
    // cells changed.
    qsizetype setCells(const std::vector<CellEdit> &edits, const RefusedEdit &refused);

    // The line of the file on disk that an entry is on: the line it was
    // read from, or after a save the line it was written to; 0 for an
    // entry added since (it has no line of its own yet).
    qsizetype lineOf(qsizetype entry) const;
    // The first entry that has a line, that line or one after it; -1 when
    // there is none.
    qsizetype entryFromLine(qsizetype line) const;
    // The entry whose key equals key ignoring case, or -1.
    qsizetype entryWithKey(QByteArrayView key) const;
    // The table was written as a file: after linesBefore lines, a line for
    // each entry whose key hasLine, in order. The entries are on the lines
    // written now; the table's content is unchanged.
    void linesWritten(qsizetype linesBefore, bool (*hasLine)(QByteArrayView key)) const;

    qsizetype entryCount() const { return static_cast<qsizetype>(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    // Views of entry i's bytes, valid until the table next changes.
    QByteArrayView keyOf(qsizetype entry) const;
    QByteArrayView textOf(qsizetype entry) const;
    bool isBlank(qsizetype entry) const;
    // Whether an entry other than the one of row exceptRow has key (ignoring
    // case). The empty key is never taken.
    bool isKeyTaken(QByteArrayView key, int exceptRow = -1) const;
    // Calls function(key, text) for every entry in order.
    template <typename Function> void forEachEntry(Function &&function) const;
    // Calls visit(entry, key, text) for the entries first .. last - 1, in
    // order or backwards from last - 1, until visit returns false; returns
    // whether it never did.
    template <typename Visit>
    bool visitForward(qsizetype first, qsizetype last, Visit &&visit) const
    {
        return visitEntries(first, last, false, visit);
    }
    template <typename Visit>
    bool visitBackward(qsizetype first, qsizetype last, Visit &&visit) const
    {
        return visitEntries(first, last, true, visit);
    }

    // The history of the changes, for undo and redo; off until enabled (a
    // table that a program fills needs none). Emptied by clear().
    EditHistory &history() { return m_history; }
    const EditHistory &history() const { return m_history; }

    // Where an undo or redo changed the table: the row, and the column of
    // the cell, or -1 when a whole entry came or went.
    struct ChangedCell
    {
        int row;
        int column;
    };
    // Reverts the last step, or makes the last undone step again; nothing
    // when there is none. A step that would break a rule of the table now
    // (a key that another entry has taken since) is refused with that
    // rule's error, and the history stays as it was.
    std::optional<ChangedCell> undo();
    std::optional<ChangedCell> redo();

    std::size_t memoryUsage() const;
    // What the program around the table needs to go on: bytes that its
    // views take for each row they show (a header keeps a section a row),
    // and bytes to keep free besides, for the window and its dialogs. Zero
    // (no check) until set.
    void setRoomNeeded(std::size_t perRow, std::size_t headroom);
    // Raises std::bad_alloc, with the table unchanged, when one step more
    // might not find the memory it needs, extra bytes besides (the cell it
    // stores), and the views a row more unless the step adds none: then the
    // step fails here, in whole and cleanly, and not in the middle, nor in
    // the toolkit, which may not survive a failed allocation.
    void ensureRoomForStep(std::size_t extra = 0, bool mayAddRow = true) const;
    // The content of the file the table was read from, which the cells
    // read from it point into (see CellStore), in file order.
    QByteArrayView readContent() const { return m_cells.adopted(); }

    // The text an entry added with key and text gets when the key holds an
    // "=" at equals: the rest of the key, the "=", then the text.
    static QByteArray joinedText(QByteArrayView key, qsizetype equals, QByteArrayView text);

    // Fills an empty table from a file's content without a model signal per
    // entry: the views see one reset. The cells point into the content. The
    // reader of the file says where each entry is in it; the table knows
    // nothing of the file's format.
    //
    // The content is read in stretches, one after the other in the file or
    // each on a thread of its own: the entries of each go to a part of the
    // load, unchecked, and index() then checks their keys in the order of
    // the file and makes them the table's entries, as appending them one by
    // one would.
    class BulkLoad
    {
    public:
        // An entry of the content: its key and text, where the key's first
        // "=" is (-1 for none) and the hash of the key before it
        // (KeyIndex::hashKey; 0 when that is empty), and its line.
        struct Entry
        {
            qsizetype keyStart = 0;
            qsizetype keyLength = 0;
            qsizetype textStart = 0;
            qsizetype textLength = 0;
            qsizetype equals = -1;
            std::uint32_t hash = 0;
            qsizetype line = 0;
        };

        // Where the entries of one stretch go, in the order of its lines.
        // A cache line of its own: the parts are filled on threads of their own.
        class alignas(64) Part
        {
        public:
            // Adds an entry, its line counted from the stretch's start;
            // allocates nothing in most cases, and touches nothing another
            // part does.
            void add(const Entry &entry);
            // Adds an entry whose key (without "=", of hash
            // KeyIndex::hashKey(key), 0 when empty) and text are not cells of
            // the content, such as bytes decoded from an escaped or another
            // encoding: they are copied, into the cell store once all is read.
            void addOwn(QByteArrayView key, QByteArrayView text, std::uint32_t hash,
                        qsizetype line);
            // The stretch starts after lines lines of the content.
            void setLinesBefore(qsizetype lines) { m_linesBefore = std::uint32_t(lines); }

        private:
            friend class BulkLoad;
            // A record that does not pack, whose key and text may be of the
            // texts kept below.
            struct Wide
            {
                Id id;
                Record record;
                bool ownText;
                bool ownKey = false;
            };
            void addJoined(Id id, Record record, const Entry &entry);
            void addWide(Id id, const Record &record);
            void addLine(Id id, std::uint32_t line);

            EntryTable *m_table = nullptr;
            std::uint32_t *m_hashes = nullptr; // by id, 0 for none
            Id m_first = 0;
            Id m_next = 0;
            std::uint32_t m_linesBefore = 0;
            std::vector<Wide> m_wide;
            // Of the keys cut at "=": the rest of the key, "=", the text; and
            // the keys and texts of addOwn().
            QByteArray m_texts;
            std::vector<std::pair<Id, std::uint32_t>> m_lines; // lines that did not fit in place
        };

        BulkLoad(EntryTable &table, QByteArray content);
        ~BulkLoad();
        BulkLoad(const BulkLoad &) = delete;
        BulkLoad &operator=(const BulkLoad &) = delete;

        const QByteArray &content() const { return m_table.m_cells.adopted(); }
        // Room for stretches of at most bounds[i] entries, added through
        // part(i) (a part of each, and anything added before is dropped).
        void reserve(const std::vector<std::size_t> &bounds);
        Part &part(std::size_t stretch) { return m_parts[stretch]; }
        // Checks the keys of every part in the order of the parts, on two
        // threads when twoThreads, and makes the entries the table's. At
        // the first entry whose key an earlier one has, raises DocumentError
        // with that entry's line and key, and the line of the earlier one;
        // the entries before it stay.
        void index(bool twoThreads);

    private:
        struct Duplicate
        {
            Id id = KeyIndex::noId;
            Id existing = KeyIndex::noId;
        };
        void takeWhatDidNotFit();
        Duplicate indexInOrder();
        bool indexInHalves();
        void keep(Duplicate duplicate);

        EntryTable &m_table;
        std::vector<Part> m_parts;
        // By id, while the load lasts: the parts set those of their entries,
        // the ids between them are never read.
        std::unique_ptr<std::uint32_t[]> m_hashes;
        std::size_t m_ids = 0;
        bool m_indexed = false;
    };

signals:
    // The current row is now row, moved from previous: by setCurrentRow(),
    // or by the table itself (clear() puts it on row 0; deleteRow() moves it
    // up off the last row).
    void currentRowChanged(int row, int previous);

private:
    // A key and text to be stored: either cells of the adopted content or
    // outside bytes.
    struct Source
    {
        QByteArrayView bytes;
        Cell cell;
        bool adopted;
    };
    // A key cut at its first "=", and the hash of what is kept.
    struct KeyCut
    {
        qsizetype equals; // position of the first "=", or -1
        std::uint32_t hash;
    };
    static KeyCut cutKey(QByteArrayView key);

    int addEntry(Source key, Source text, KeyCut cut, qsizetype position, bool mayFillBlank,
                 qsizetype *taken = nullptr);
    int appendRow(Source key, Source text, KeyCut cut, qsizetype *taken);
    void removeEntry(qsizetype position);
    void insertEntry(qsizetype position, const QByteArray &key, const QByteArray &text);
    ChangedCell apply(const EditHistory::Change &change, bool reverting);
    std::size_t bytesStoredBy(const EditHistory::Change &change, bool reverting) const;
    std::optional<ChangedCell> replay(bool reverting);
    ChangedCell applyCells(const EditHistory::CellEdits &cells, bool reverting);
    void storeCell(Id id, int column, QByteArrayView bytes);
    void notifyRowsChanged(int first, int last);
    template <typename Visit>
    bool visitEntries(qsizetype first, qsizetype last, bool backward, Visit &&visit) const;
    Cell store(Source source);
    void checkUnique(QByteArrayView key, std::uint32_t hash, Id self) const;
    QByteArrayView keyOfId(Id id) const { return m_cells.view(m_records.at(id).key); }
    KeyIndex::KeyOf keysOfIds() const
    {
        return [this](Id id) { return keyOfId(id); };
    }
    Id newRecord(const Record &record);
    Id idAtRow(int row) const;
    qsizetype positionOf(Id id) const;
    int entryRowForEdit(int row);
    void checkRow(int row) const;
    bool recording() const { return m_history.isEnabled() && !m_replaying; }
    void notifyRowChanged(int row);
    void compactIfWorthIt();

    CellStore m_cells;
    RecordStore m_records; // by id; freed ids are reused
    std::vector<Id> m_freeIds;
    // By id: the line of the file on disk, 0 for none. Mutable: a save
    // writes a table it does not change, and these are where it wrote.
    mutable LineNumbers m_lines;
    RowOrder m_order; // entry position -> id
    KeyIndex m_keys;
    EditHistory m_history;
    int m_currentRow = 0;
    std::size_t m_roomPerRow = 0;
    std::size_t m_headroom = 0;
    bool m_bulkLoading = false;
    bool m_replaying = false; // an undo or redo is changing the table
};

template <typename Visit>
bool EntryTable::visitEntries(qsizetype first, qsizetype last, bool backward, Visit &&visit) const
{
    const auto from = std::size_t(std::max<qsizetype>(first, 0));
    const auto to = std::size_t(std::max<qsizetype>(last, 0));
    const auto onId = [&](std::size_t position, Id id) {
        const Record record = m_records.at(id);
        return visit(qsizetype(position), m_cells.view(record.key), m_cells.view(record.text));
    };
    return backward ? m_order.visitBackward(from, to, onId) : m_order.visitForward(from, to, onId);
}

template <typename Function> void EntryTable::forEachEntry(Function &&function) const
{
    m_order.forEach([&](Id id) {
        const Record record = m_records.at(id);
        function(m_cells.view(record.key), m_cells.view(record.text));
    });
}

// Inline, always: a file's reading calls it for every entry, and the
// compiler would rather call it.
[[gnu::always_inline]] inline void EntryTable::BulkLoad::Part::add(const Entry &entry)
{
    const Id id = m_next++;
    const qsizetype kept = entry.equals < 0 ? entry.keyLength : entry.equals;
    m_hashes[id] = kept > 0 ? entry.hash : 0;
    const std::uint32_t line = std::uint32_t(entry.line);
    if (!m_table->m_lines.setInPlace(id, line))
        addLine(id, line);
    const Record record{CellStore::adoptedCell(entry.keyStart, kept),
                        CellStore::adoptedCell(entry.textStart, entry.textLength)};
    if (entry.equals >= 0)
        addJoined(id, record, entry);
    else if (!m_table->m_records.setPacked(id, record))
        addWide(id, record);
}

} // namespace glossmere
