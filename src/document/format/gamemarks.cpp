#include "gamemarks.h"

#include "codepage.h"
#include "editorreading.h"
#include "entrytable.h"
#include "fxtformat.h"
#include "fxtlinescanner.h"
#include "gamewording.h"

#include <algorithm>

namespace glossmere {

namespace {

constexpr std::uint8_t levelOf(GameMarks::Mark mark)
{
    return static_cast<std::uint8_t>(static_cast<int>(mark) + 1);
}

// Entries a slice of the count works out between looks at the clock.
constexpr qsizetype sliceEntries = 4096;

} // namespace

GameMarks::GameMarks(const EntryTable &table, QObject *parent) : QObject(parent), m_table(table)
{
    connect(&table, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                onDataChanged(topLeft.row(), bottomRight.row());
                emit marksChanged();
            });
    connect(&table, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                onRowsInserted(first, last);
                emit marksChanged();
            });
    connect(&table, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                onRowsRemoved(first, last);
                emit marksChanged();
            });
    const auto resetAll = [this] {
        reset();
        emit marksChanged();
    };
    connect(&table, &QAbstractItemModel::modelReset, this, resetAll);
    connect(&table, &QAbstractItemModel::layoutChanged, this, resetAll);
    reset();
}

void GameMarks::setFolder(std::shared_ptr<const GameFolder> folder)
{
    m_folder = std::move(folder);
    reset();
    emit marksChanged();
}

void GameMarks::reset()
{
    const auto count = static_cast<std::size_t>(m_table.entryCount());
    m_marks.assign(count, 0);
    std::fill(std::begin(m_levels), std::end(m_levels), 0);
    m_levels[0] = static_cast<qsizetype>(count);
    m_cursor = 0;
    m_otherKeys.clear();
    m_otherHashes.clear();
    m_scanned = 0;
    m_regroup.clear();
    m_stop = -1;
    m_clearUpTo = 0;
}

// Finds the lines before entry whose key the game reads otherwise than the
// table: a mark depends on those of them before it that share its key, so
// that the lines are found in order, before the marks after them are
// worked out. The game's key ends at the first whitespace character: only
// a key holding one can be cut short.
void GameMarks::findOtherKeysBefore(qsizetype entry)
{
    const qsizetype end = std::min(entry, m_table.entryCount());
    if (m_scanned >= end)
        return;
    std::vector<std::size_t> found;
    m_table.visitForward(
        m_scanned, end, [&](qsizetype at, QByteArrayView key, QByteArrayView text) {
            // Whitespace is among the codes up to a blank, which hardly any key holds.
            const bool spaced = std::any_of(key.begin(), key.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte <= ' ' && GameReading::isWhitespace(byte);
            });
            if (!spaced || otherKeyAt(at) != m_otherKeys.end())
                return true;
            const GameReading::Line &line = readWritten(key, text);
            if (line.hasKey() && !(line.keyStart == 0 && line.keyLength == key.size())) {
                QByteArray gameKey(m_written.data() + line.keyStart, line.keyLength);
                addOtherKey({at, gameKey, line.hash, findPartner(gameKey, line.hash)});
                m_regroup.push_back(std::move(gameKey));
            }
            return true;
        });
    m_scanned = end;
    regroupPending();
}

// Whether the marks have as many entries as the table, as after every step
// the model tells of. The step from no entry to one (and back) is told as a
// change of the grid's blank row.
bool GameMarks::inStep() const
{
    return static_cast<qsizetype>(m_marks.size()) == m_table.entryCount();
}

// ---- following the table ---------------------------------------------------

void GameMarks::onDataChanged(qsizetype first, qsizetype last)
{
    if (!inStep()) {
        reset();
        return;
    }
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, m_table.entryCount() - 1);
    if (first > last)
        return;
    forgetLines(first, last, 0);
    markAnew(first, last);
}

void GameMarks::onRowsInserted(qsizetype first, qsizetype last)
{
    const qsizetype count = last - first + 1;
    if (static_cast<qsizetype>(m_marks.size()) + count != m_table.entryCount() || first < 0 ||
        first > static_cast<qsizetype>(m_marks.size())) {
        reset();
        return;
    }
    m_marks.insert(m_marks.begin() + first, std::size_t(count), 0);
    m_levels[0] += count;
    for (OtherKey &otherKey : m_otherKeys) {
        if (otherKey.entry >= first)
            otherKey.entry += count;
        if (otherKey.partner >= first)
            otherKey.partner += count;
    }
    if (m_cursor >= first) // the new entries are marked below
        m_cursor += count;
    if (m_scanned >= first)
        m_scanned += count;
    if (m_stop >= first)
        m_stop += count;
    else if (m_stop < 0 && m_clearUpTo > first)
        m_clearUpTo += count; // the new entries are told apart below
    markAnew(first, last);
}

void GameMarks::onRowsRemoved(qsizetype first, qsizetype last)
{
    const qsizetype count = last - first + 1;
    if (static_cast<qsizetype>(m_marks.size()) - count != m_table.entryCount() || first < 0 ||
        last >= static_cast<qsizetype>(m_marks.size())) {
        reset();
        return;
    }
    for (auto at = m_marks.begin() + first; at != m_marks.begin() + last + 1; ++at)
        --m_levels[level(*at)];
    m_marks.erase(m_marks.begin() + first, m_marks.begin() + last + 1);
    forgetLines(first, last, count);
    if (m_cursor > first)
        m_cursor -= std::min(m_cursor, last + 1) - first;
    if (m_scanned > first)
        m_scanned -= std::min(m_scanned, last + 1) - first;
    if (m_stop >= 0) {
        if (last < m_stop)
            m_stop -= count;
        else if (first <= m_stop) {
            m_stop = -1;
            m_clearUpTo = first;
        }
    } else if (last < m_clearUpTo) {
        m_clearUpTo -= count;
    } else if (first < m_clearUpTo) {
        m_clearUpTo = first;
    }
    regroupPending();
}

// The lines of the entries first to last are gone or changed, and the
// entries after them moved up by removed: what those lines were to the
// game is gone with their bytes, and the lines that shared a key with them
// are to be marked again (their partners are found again by key).
void GameMarks::forgetLines(qsizetype first, qsizetype last, qsizetype removed)
{
    const auto within = [&](qsizetype entry) { return entry >= first && entry <= last; };
    for (auto it = m_otherKeys.begin(); it != m_otherKeys.end();) {
        if (within(it->partner)) {
            it->partner = -1;
            m_regroup.push_back(it->key);
        } else if (it->partner > last) {
            it->partner -= removed;
        }
        if (within(it->entry)) {
            m_regroup.push_back(it->key);
            const qsizetype index = it - m_otherKeys.begin();
            removeOtherKey(it);
            it = m_otherKeys.begin() + index;
            continue;
        }
        if (it->entry > last)
            it->entry -= removed;
        ++it;
    }
}

// Marks the entries first to last, which are new or changed, and the lines
// whose marks they change.
void GameMarks::markAnew(qsizetype first, qsizetype last)
{
    findOtherKeysBefore(first);
    m_table.visitForward(first, last + 1,
                         [&](qsizetype entry, QByteArrayView key, QByteArrayView text) {
                             store(entry, key, text);
                             stopChanged(entry, (m_marks[std::size_t(entry)] & Stops) != 0);
                             return true;
                         });
    regroupPending();
}

// ---- the marks -------------------------------------------------------------

std::uint8_t GameMarks::known(qsizetype entry)
{
    if (!isKnown(m_marks[std::size_t(entry)])) {
        store(entry, m_table.keyOf(entry), m_table.textOf(entry));
        regroupPending();
    }
    return m_marks[std::size_t(entry)];
}

void GameMarks::store(qsizetype entry, QByteArrayView key, QByteArrayView text)
{
    setByte(entry, evaluate(entry, key, text, Use::Store).byte);
}

void GameMarks::setByte(qsizetype entry, std::uint8_t byte)
{
    std::uint8_t &stored = m_marks[std::size_t(entry)];
    --m_levels[level(stored)];
    ++m_levels[level(byte)];
    stored = byte;
}

// Marks again every line whose game's key is one of those m_regroup holds:
// its mark may depend on another line's that changed.
void GameMarks::regroupPending()
{
    while (!m_regroup.empty()) {
        std::vector<QByteArray> keys;
        keys.swap(m_regroup);
        std::vector<qsizetype> entries;
        for (const QByteArray &key : keys) {
            const std::uint32_t hash = GameReading::hashKey(key);
            const qsizetype partner = findPartner(key, hash);
            if (partner >= 0)
                entries.push_back(partner);
            for (const Member &member : members(key, hash, -1, -1))
                entries.push_back(member.entry);
        }
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        for (const qsizetype entry : entries)
            store(entry, m_table.keyOf(entry), m_table.textOf(entry));
    }
}

const GameReading::Line &GameMarks::readWritten(QByteArrayView key, QByteArrayView text) const
{
    m_written.clear();
    m_written.append(key.data(), std::size_t(key.size()));
    m_written.push_back(' ');
    m_written.append(text.data(), std::size_t(text.size()));
    m_written.append(FxtFormat::lineBreak.data(), std::size_t(FxtFormat::lineBreak.size()));
    const QByteArrayView content(m_written.data(), qsizetype(m_written.size()));
    GameReading::Lines lines(content);
    FxtLineScanner scanner(content);
    FxtLineScanner::Line raw;
    while (scanner.next(raw)) {
        if (const GameReading::Line *line = lines.take(EditorReading::classify(content, raw))) {
            m_line = *line;
            return m_line;
        }
    }
    m_line = {};
    return m_line;
}

GameMarks::Evaluation GameMarks::evaluate(qsizetype entry, QByteArrayView key, QByteArrayView text,
                                          Use use)
{
    Evaluation result;
    if (!FxtFormat::hasLine(key)) {
        result.byte = levelOf(Mark::None);
        return result;
    }
    const bool wording = use != Use::Store;
    if (wording && isAfterStop(entry)) {
        result.finding = {Mark::LosesText, GameWording::notRead(writtenLine(*stoppingEntry()))};
        return result;
    }
    result.byte = Keyed | (GameReading::writtenLineStops(key, text) ? Stops : 0);
    const GameReading::Line line = readWritten(key, text);
    // The game's key is the table's, or (seldom) a part of it.
    const bool tablesKey = line.keyStart == 0 && line.keyLength == key.size();
    const QByteArray ownKey = !line.hasKey() || tablesKey
                                  ? QByteArray()
                                  : QByteArray(m_written.data() + line.keyStart, line.keyLength);
    const QByteArrayView gameKey = tablesKey ? key : QByteArrayView(ownKey);
    bool losesText = line.difference != GameReading::Difference::None;
    bool worthALook = false;
    QStringList reasons;
    if (losesText && wording) {
        // m_written holds the line until the next is read.
        const std::string written = m_written;
        GameReading::Line numbered = line;
        numbered.number = numbered.lastNumber = writtenLine(entry);
        const qsizetype lost =
            line.stopsTheFile() ? GameWording::lostEntries(line, (line.editor.isEntry() ? 1 : 0) +
                                                                     editorEntriesFrom(entry + 1))
                                : 0;
        reasons.append(GameWording::difference(
            QByteArrayView(written.data(), qsizetype(written.size())), numbered, lost));
    }
    if (line.hasKey()) {
        qsizetype partner = -1;
        if (!tablesKey) {
            const auto at = otherKeyAt(entry);
            if (use == Use::Store && at == m_otherKeys.end()) {
                partner = findPartner(gameKey, line.hash);
                addOtherKey({entry, ownKey, line.hash, partner});
                m_regroup.push_back(ownKey);
            } else {
                partner = use == Use::Store ? at->partner : findPartner(gameKey, line.hash);
            }
        } else if (use == Use::Store && m_otherHashes.count(line.hash) > 0) {
            bool joined = false;
            for (OtherKey &otherKey : m_otherKeys) {
                if (otherKey.hash == line.hash && otherKey.partner != entry &&
                    GameReading::sameKey(otherKey.key, gameKey)) {
                    otherKey.partner = entry;
                    joined = true;
                }
            }
            if (joined)
                m_regroup.push_back(gameKey.toByteArray());
        }
        const std::vector<Member> group = members(gameKey, line.hash, entry, partner);
        if (const std::optional<KeyConflict> conflict = conflictOf(entry, gameKey, group)) {
            losesText = true;
            if (wording)
                reasons.append(conflictWording(key, text, gameKey, *conflict));
        }
        if (GameReading::isLongKey(gameKey)) {
            worthALook = true;
            if (wording)
                reasons.append(GameWording::longKey(gameKey));
        }
    }
    const Mark mark = losesText ? Mark::LosesText : worthALook ? Mark::WorthALook : Mark::None;
    result.byte |= levelOf(mark);
    result.finding = {mark, reasons.join(u'\n')};
    return result;
}

// The lines of the table whose game's key is key (hash: its
// GameReading::hashKey), self's aside, in order: the lines whose key the
// game reads otherwise than the table, and partner, the one whose key it
// reads as the table does, if any.
std::vector<GameMarks::Member> GameMarks::members(QByteArrayView key, std::uint32_t hash,
                                                  qsizetype self, qsizetype partner) const
{
    std::vector<Member> found;
    if (partner >= 0 && partner != self)
        found.push_back({partner, m_table.keyOf(partner)});
    if (!m_otherHashes.empty() && m_otherHashes.count(hash) > 0) {
        for (const OtherKey &otherKey : m_otherKeys) {
            if (otherKey.hash == hash && otherKey.entry != self &&
                GameReading::sameKey(otherKey.key, key))
                found.push_back({otherKey.entry, otherKey.key});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Member &a, const Member &b) { return a.entry < b.entry; });
    return found;
}

// What the game does with the key of entry's line, taking the keys of the
// folder's files and then, in order, of the lines before it as its table
// does (GameReading::Keys).
std::optional<GameMarks::KeyConflict> GameMarks::conflictOf(qsizetype entry, QByteArrayView key,
                                                            const std::vector<Member> &group) const
{
    std::optional<Earlier> current;
    if (m_folder) {
        if (const auto origin = m_folder->keys().find(key))
            current = Earlier{true, *origin, -1};
    }
    for (const Member &member : group) {
        if (member.entry >= entry)
            break;
        // A key refused leaves the text the game has, one that replaces it
        // is where the text comes from now.
        if (!current || GameReading::replacesText(member.key))
            current = Earlier{false, {}, member.entry};
    }
    if (!current)
        return std::nullopt;
    return KeyConflict{*current, GameReading::replacesText(key)};
}

// The entry whose line gives the game key as the table has it, if any:
// the table's keys are one to the game only where the table takes them for
// one too, so it is the table's entry of that key, if its line is plain.
qsizetype GameMarks::findPartner(QByteArrayView key, std::uint32_t hash) const
{
    for (const OtherKey &otherKey : m_otherKeys) {
        if (otherKey.hash == hash && GameReading::sameKey(otherKey.key, key))
            return otherKey.partner;
    }
    const qsizetype found = m_table.entryWithKey(key);
    if (found < 0 || !GameReading::sameKey(m_table.keyOf(found), key) || !isPlainLine(found))
        return -1;
    return found;
}

// Whether the game reads entry's key from its line as the table has it.
bool GameMarks::isPlainLine(qsizetype entry) const
{
    const QByteArrayView key = m_table.keyOf(entry);
    if (!FxtFormat::hasLine(key))
        return false;
    const GameReading::Line &line = readWritten(key, m_table.textOf(entry));
    return line.hasKey() && line.keyStart == 0 && line.keyLength == key.size();
}

QString GameMarks::conflictWording(QByteArrayView key, QByteArrayView text, QByteArrayView gameKey,
                                   const KeyConflict &conflict)
{
    const qsizetype file = m_folder ? m_folder->fileNumber() : 0;
    const QStringList names = m_folder ? m_folder->fileNames() : QStringList();
    const GameReading::Keys::Origin origin =
        conflict.earlier.inFolder
            ? conflict.earlier.origin
            : GameReading::Keys::Origin{file, writtenLine(conflict.earlier.entry)};
    const bool editorsDuplicate =
        !conflict.earlier.inFolder && isEditorsDuplicate(key, text, conflict.earlier.entry);
    return GameWording::conflicting(gameKey, {origin, conflict.replaced},
                                    GameWording::origin(origin, file, names), editorsDuplicate);
}

// Whether the editor reading the saved file finds the key of the line
// (key, text) used before, first on earlier's line: then it tells that
// itself (FxtChecker), and `fxt check` words the game's part alone.
bool GameMarks::isEditorsDuplicate(QByteArrayView key, QByteArrayView text, qsizetype earlier)
{
    const std::optional<QByteArray> own = editorsKey(key, text);
    if (!own)
        return false;
    const std::optional<QByteArray> its =
        editorsKey(m_table.keyOf(earlier), m_table.textOf(earlier));
    if (!its || !CodePage::equalsIgnoringCase(*own, *its))
        return false;
    // The editor's keys differ from the table's only where it trims them,
    // which no edit allows: seldom worth more than this walk.
    return m_table.visitForward(0, earlier, [&](qsizetype, QByteArrayView k, QByteArrayView t) {
        const std::optional<QByteArray> other = editorsKey(k, t);
        return !other || !CodePage::equalsIgnoringCase(*other, *own);
    });
}

// The key the editor reads from the line a save writes for key and text,
// as it checks it for a duplicate (FxtChecker): the part before an "=".
std::optional<QByteArray> GameMarks::editorsKey(QByteArrayView key, QByteArrayView text) const
{
    if (!FxtFormat::hasLine(key))
        return std::nullopt;
    const EditorReading::Line &editor = readWritten(key, text).editor;
    if (!editor.isEntry() || editor.equals == 0)
        return std::nullopt;
    return QByteArray(m_written.data() + editor.parsed.keyStart, editor.keptKeyLength());
}

// The editor's entries of the saved file from entry's line on.
qsizetype GameMarks::editorEntriesFrom(qsizetype entry) const
{
    qsizetype count = 0;
    if (entry >= m_table.entryCount())
        return 0;
    m_table.visitForward(entry, m_table.entryCount(),
                         [&](qsizetype, QByteArrayView key, QByteArrayView text) {
                             if (FxtFormat::hasLine(key) && readWritten(key, text).editor.isEntry())
                                 ++count;
                             return true;
                         });
    return count;
}

qsizetype GameMarks::writtenLine(qsizetype entry) const
{
    qsizetype line = FxtFormat::headerLineCount + 1;
    m_table.visitForward(0, entry, [&](qsizetype, QByteArrayView key, QByteArrayView) {
        if (FxtFormat::hasLine(key))
            ++line;
        return true;
    });
    return line;
}

// ---- the lines whose key the game reads otherwise -----------------------------

std::vector<GameMarks::OtherKey>::iterator GameMarks::otherKeyAt(qsizetype entry)
{
    const auto at = std::lower_bound(m_otherKeys.begin(), m_otherKeys.end(), entry,
                                     [](const OtherKey &k, qsizetype e) { return k.entry < e; });
    return at != m_otherKeys.end() && at->entry == entry ? at : m_otherKeys.end();
}

void GameMarks::addOtherKey(OtherKey otherKey)
{
    const auto at = std::lower_bound(m_otherKeys.begin(), m_otherKeys.end(), otherKey.entry,
                                     [](const OtherKey &k, qsizetype e) { return k.entry < e; });
    ++m_otherHashes[otherKey.hash];
    m_otherKeys.insert(at, std::move(otherKey));
}

void GameMarks::removeOtherKey(std::vector<OtherKey>::iterator at)
{
    const auto hash = m_otherHashes.find(at->hash);
    if (--hash->second == 0)
        m_otherHashes.erase(hash);
    m_otherKeys.erase(at);
}

// ---- the line at which the game stops ---------------------------------------

// Makes the first stopping line known, if it is before entry.
void GameMarks::knowStopsBefore(qsizetype entry)
{
    const qsizetype end = std::min(entry, m_table.entryCount());
    if (m_stop >= 0 || m_clearUpTo >= end)
        return;
    m_table.visitForward(
        m_clearUpTo, end, [&](qsizetype at, QByteArrayView key, QByteArrayView text) {
            const std::uint8_t byte = m_marks[std::size_t(at)];
            const bool stops =
                isKnown(byte) ? (byte & Stops) != 0
                              : FxtFormat::hasLine(key) && GameReading::writtenLineStops(key, text);
            if (stops) {
                m_stop = at;
                return false;
            }
            m_clearUpTo = at + 1;
            return true;
        });
}

bool GameMarks::isAfterStop(qsizetype entry)
{
    knowStopsBefore(entry);
    return m_stop >= 0 && m_stop < entry;
}

// entry's line is new: whether it stops.
void GameMarks::stopChanged(qsizetype entry, bool stops)
{
    if (m_stop >= 0) {
        if (entry < m_stop && stops) {
            m_stop = entry;
        } else if (entry == m_stop && !stops) {
            m_stop = -1;
            m_clearUpTo = entry + 1;
        }
    } else if (entry < m_clearUpTo && stops) {
        m_stop = entry;
    }
}

std::optional<qsizetype> GameMarks::stoppingEntry()
{
    knowStopsBefore(m_table.entryCount());
    return m_stop >= 0 ? std::optional(m_stop) : std::nullopt;
}

// ---- what the window asks ------------------------------------------------------

GameMarks::Mark GameMarks::markOf(qsizetype entry)
{
    findOtherKeysBefore(entry);
    const std::uint8_t byte = known(entry);
    if (isAfterStop(entry))
        return byte & Keyed ? Mark::LosesText : Mark::None;
    return static_cast<Mark>(level(byte) - 1);
}

GameMarks::Finding GameMarks::findingOf(qsizetype entry)
{
    findOtherKeysBefore(entry);
    return evaluate(entry, m_table.keyOf(entry), m_table.textOf(entry), Use::Word).finding;
}

GameMarks::Finding GameMarks::typedFinding(qsizetype entry, QByteArrayView key, QByteArrayView text)
{
    findOtherKeysBefore(entry);
    // Typed cells are outside the table: no view of them outlives this call.
    return evaluate(entry, key, text, Use::Typed).finding;
}

bool GameMarks::countSome(std::chrono::steady_clock::time_point deadline)
{
    const qsizetype count = m_table.entryCount();
    while (m_cursor < count) {
        const qsizetype end = std::min(count, m_cursor + sliceEntries);
        findOtherKeysBefore(end);
        m_table.visitForward(m_cursor, end,
                             [&](qsizetype entry, QByteArrayView key, QByteArrayView text) {
                                 if (!isKnown(m_marks[std::size_t(entry)]))
                                     store(entry, key, text);
                                 return true;
                             });
        m_cursor = end;
        regroupPending();
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return isCounted();
}

std::optional<qsizetype> GameMarks::markedCount()
{
    if (!isCounted())
        return std::nullopt;
    qsizetype marked = m_levels[levelOf(Mark::WorthALook)] + m_levels[levelOf(Mark::LosesText)];
    if (const std::optional<qsizetype> stop = stoppingEntry()) {
        for (auto at = m_marks.begin() + *stop + 1; at != m_marks.end(); ++at) {
            marked -= level(*at) >= levelOf(Mark::WorthALook) ? 1 : 0;
            marked += *at & Keyed ? 1 : 0;
        }
    }
    return marked;
}

bool GameMarks::isMarked(qsizetype entry)
{
    const std::uint8_t byte = m_marks[std::size_t(entry)];
    if (!isKnown(byte))
        return markOf(entry) != Mark::None;
    if (m_stop >= 0 && entry > m_stop)
        return (byte & Keyed) != 0;
    return level(byte) >= levelOf(Mark::WorthALook);
}

std::optional<qsizetype> GameMarks::nextMarked(qsizetype from)
{
    const qsizetype count = m_table.entryCount();
    if (count == 0)
        return std::nullopt;
    knowStopsBefore(count);
    const qsizetype start = std::clamp<qsizetype>(from + 1, 0, count) % count;
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype entry = start + step < count ? start + step : start + step - count;
        if (isMarked(entry))
            return entry;
    }
    return std::nullopt;
}

std::optional<qsizetype> GameMarks::previousMarked(qsizetype from)
{
    const qsizetype count = m_table.entryCount();
    if (count == 0)
        return std::nullopt;
    knowStopsBefore(count);
    const qsizetype start = from - 1 < 0 || from - 1 >= count ? count - 1 : from - 1;
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype entry = start - step >= 0 ? start - step : start - step + count;
        if (isMarked(entry))
            return entry;
    }
    return std::nullopt;
}

std::size_t GameMarks::memoryUsage() const
{
    std::size_t bytes =
        m_marks.capacity() + m_otherKeys.capacity() * sizeof(OtherKey) +
        m_otherHashes.size() * (sizeof(std::uint32_t) + sizeof(int) + 2 * sizeof(void *));
    for (const OtherKey &otherKey : m_otherKeys)
        bytes += std::size_t(otherKey.key.capacity());
    return bytes;
}

} // namespace glossmere
