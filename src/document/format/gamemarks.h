#pragma once

#include "gamefolder.h"
#include "gamereading.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace glossmere {

class EntryTable;

// The mark of each entry of a table: whether the game reads the line a
// save writes for it (FxtFormat: key, blank, text) otherwise than the
// editor, as `fxt check` of the saved file in its folder would tell it,
// with the reason worded as `fxt check` words its warnings for that line
// (GameWording).
//
// - WorthALook: the key is longer than a script's label
//   (GameReading::longestLabel); the game has the text.
// - LosesText: the game reads the line otherwise (GameReading::Difference:
//   a line too long or holding a Ctrl+Z, at which it stops reading the
//   file, a key with "#" or "//", a key it ends at a tab, a text starting
//   with "#" or ending in blanks, ...), or has the key already, from an
//   earlier line or an earlier file of the folder (GameFolder), and
//   refuses it or replaces that one's text; or the line comes after the
//   one at which the game stops reading the file, so that it never reads
//   it (which `fxt check` tells once, at that line).
// An entry without a key has no line, and no mark.
//
// The marks follow the table's model signals: an entry changed, inserted
// or removed is marked again at once, and so are the entries whose mark it
// changes (those sharing the key the game reads from its line). The marks
// of the rest are worked out when asked (markOf, the rows on screen) or by
// countSome() in slices, one byte an entry. A mark depends on the lines
// before it alone: asking for one reads the keys up to it once, for the
// few the game reads otherwise than the table (a key with a tab).
//
// A reason is worded when asked (findingOf): it names lines by their
// numbers in the saved file, which a walk over the entries before gives.
//
// Cells are taken to hold no line break nor NUL, which neither the reader
// nor the grid puts in one: each entry with a key is one line of the file.
class GameMarks : public QObject
{
    Q_OBJECT

public:
    enum class Mark : std::uint8_t
    {
        None,
        WorthALook,
        LosesText
    };

    struct Finding
    {
        Mark mark = Mark::None;
        // What `fxt check` says of the line, one warning a line of the text,
        // in its order: how the game reads the line otherwise, that it has
        // the key already, that the key is long. (Or that the game never
        // reads the line.) Empty for no mark.
        QString reason;
    };

    explicit GameMarks(const EntryTable &table, QObject *parent = nullptr);

    // The files the game reads before the table's (GameFolder), whose keys
    // it has by then; null for none (a file not saved yet). Every mark is
    // worked out again.
    void setFolder(std::shared_ptr<const GameFolder> folder);
    const GameFolder *folder() const { return m_folder.get(); }

    // The mark of an entry, worked out now if it is not yet.
    Mark markOf(qsizetype entry);
    // The mark of an entry with its reason, worded now.
    Finding findingOf(qsizetype entry);
    // The mark and reason entry would have with key and text in its cells,
    // as they are being typed, the rest of the table as it is. entry may be
    // entryCount(): a new entry after the last.
    Finding typedFinding(qsizetype entry, QByteArrayView key, QByteArrayView text);

    // Works out the marks not yet known, in order, until deadline; returns
    // whether every mark is known. A reset of the table (opening a file)
    // makes them all unknown again.
    bool countSome(std::chrono::steady_clock::time_point deadline);
    bool isCounted() const { return m_cursor >= static_cast<qsizetype>(m_marks.size()); }
    // How many entries are marked, once counted.
    std::optional<qsizetype> markedCount();

    // The next marked entry after from, round the end to the first, or the
    // one before, round the start to the last; from may be -1 or
    // entryCount() to start at an end. from itself is found last.
    std::optional<qsizetype> nextMarked(qsizetype from);
    std::optional<qsizetype> previousMarked(qsizetype from);

    // The first entry whose line ends the game's reading of the file (too
    // long or holding a Ctrl+Z), if any.
    std::optional<qsizetype> stoppingEntry();
    // The line of the saved file an entry's line is: the header's lines
    // first, then one for each entry with a key.
    qsizetype writtenLine(qsizetype entry) const;

    std::size_t memoryUsage() const;

signals:
    // Marks may have changed: after any change of the table, and of the
    // folder. The count may have to be made again (isCounted()).
    void marksChanged();

private:
    // An entry's byte: its level (0: not known yet, else 1 + Mark) and
    // what the rest needs of it.
    enum : std::uint8_t
    {
        LevelMask = 0x03,
        Stops = 0x04, // its line ends the game's reading of the file
        Keyed = 0x08, // it has a line
    };
    static int level(std::uint8_t byte) { return byte & LevelMask; }
    static bool isKnown(std::uint8_t byte) { return level(byte) != 0; }

    // A line from which the game reads another key than the table's (a
    // key it ends at a tab, say), the few lines whose key may be the game's
    // key of another one: two keys the table tells apart may be one to the
    // game only when one of them is such a line's. By entry, in order.
    struct OtherKey
    {
        qsizetype entry;
        QByteArray key; // the game's
        std::uint32_t hash;
        // The entry whose key (its line's, as the game reads it too) the
        // game takes for this one's, or -1.
        qsizetype partner;
    };

    // The game's key the line of an entry gives: the earlier lines and
    // file that have it decide what the game does with the line.
    struct Member
    {
        qsizetype entry;
        QByteArrayView key;
    };
    // Where the text the game has for a key came from.
    struct Earlier
    {
        bool inFolder = false;
        GameReading::Keys::Origin origin; // in the folder
        qsizetype entry = -1;             // in the table
    };
    struct KeyConflict
    {
        Earlier earlier;
        bool replaced = false;
    };
    struct Evaluation
    {
        std::uint8_t byte = 0;
        Finding finding;
    };
    enum class Use
    {
        Store,
        Word,
        Typed
    };

    void reset();
    void findOtherKeysBefore(qsizetype entry);
    void onDataChanged(qsizetype first, qsizetype last);
    void onRowsInserted(qsizetype first, qsizetype last);
    void onRowsRemoved(qsizetype first, qsizetype last);
    void forgetLines(qsizetype first, qsizetype last, qsizetype removed);
    void markAnew(qsizetype first, qsizetype last);
    bool inStep() const;

    std::uint8_t known(qsizetype entry);
    void store(qsizetype entry, QByteArrayView key, QByteArrayView text);
    void setByte(qsizetype entry, std::uint8_t byte);
    void regroupPending();
    Evaluation evaluate(qsizetype entry, QByteArrayView key, QByteArrayView text, Use use);
    const GameReading::Line &readWritten(QByteArrayView key, QByteArrayView text) const;
    std::vector<Member> members(QByteArrayView key, std::uint32_t hash, qsizetype self,
                                qsizetype partner) const;
    std::optional<KeyConflict> conflictOf(qsizetype entry, QByteArrayView key,
                                          const std::vector<Member> &members) const;
    qsizetype findPartner(QByteArrayView key, std::uint32_t hash) const;
    bool isPlainLine(qsizetype entry) const;
    QString conflictWording(QByteArrayView key, QByteArrayView text, QByteArrayView gameKey,
                            const KeyConflict &conflict);
    bool isEditorsDuplicate(QByteArrayView key, QByteArrayView text, qsizetype earlier);
    std::optional<QByteArray> editorsKey(QByteArrayView key, QByteArrayView text) const;
    qsizetype editorEntriesFrom(qsizetype entry) const;

    std::vector<OtherKey>::iterator otherKeyAt(qsizetype entry);
    void addOtherKey(OtherKey otherKey);
    void removeOtherKey(std::vector<OtherKey>::iterator at);

    // The first stopping line: see stoppingEntry().
    void knowStopsBefore(qsizetype entry);
    bool isAfterStop(qsizetype entry);
    void stopChanged(qsizetype entry, bool stops);
    bool isMarked(qsizetype entry);

    const EntryTable &m_table;
    std::shared_ptr<const GameFolder> m_folder;
    std::vector<std::uint8_t> m_marks; // by entry
    qsizetype m_cursor = 0;            // the marks of the entries before it are known
    qsizetype m_levels[4] = {};        // entries by level
    std::vector<OtherKey> m_otherKeys;
    std::unordered_map<std::uint32_t, int> m_otherHashes; // of m_otherKeys' keys, counted
    qsizetype m_scanned = 0;                              // the other keys before it are known
    std::vector<QByteArray> m_regroup; // game keys whose lines are to be marked again
    // The first entry whose line stops the game (all before it do not), or
    // -1 while it is not known: then the entries before m_clearUpTo do not.
    qsizetype m_stop = -1;
    qsizetype m_clearUpTo = 0;
    mutable std::string m_written; // the line being read
    mutable GameReading::Line m_line;
};

} // namespace glossmere
