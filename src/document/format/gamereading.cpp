#include "gamereading.h"

#include "codepage.h"
#include "entrytable.h"
#include "fxtformat.h"
#include "keyindex.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

namespace glossmere {

namespace {

// The game upper-cases the ASCII letters of a key and compares the rest
// exactly; KeyPositions, like the entry table, folds by the code page's
// letters. The two pair the same keys while a key holds only bytes they
// both pair alike (ASCII letters, digits, signs); a letter of the code
// page's own with a case pair (Ж and ж, É and é) is one to the editor and
// two to the game. Such a byte is "special": a key holding one is indexed
// in a copy where each is written as a NUL and two bytes of "0" to "?"
// that spell its upper case in hexadecimal, which no fold pairs with
// anything else, so that the fold matches those copies as the game does.
// A NUL is special itself: it marks those spellings.
struct CaseTable
{
    std::array<bool, 256> special{};
    // Every special byte but the NUL is one of the high half: a key of
    // other bytes needs no look at the table.
    bool highOnly = true;
};

constexpr unsigned char asciiUpper(unsigned char byte)
{
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

CaseTable makeCaseTable()
{
    CaseTable table;
    table.special[0] = true;
    for (int b = 0; b < 256; ++b) {
        for (int c = 0; c < 256 && !table.special[b]; ++c) {
            const auto x = static_cast<unsigned char>(b), y = static_cast<unsigned char>(c);
            table.special[x] = (CodePage::foldCase(x) == CodePage::foldCase(y)) !=
                               (asciiUpper(x) == asciiUpper(y));
        }
        table.highOnly = table.highOnly && (b == 0 || b >= 0x80 || !table.special[b]);
    }
    return table;
}

// The table of the code page in use, made at its first use.
const CaseTable &caseTable()
{
    static std::map<int, CaseTable> made;
    static const CaseTable *last = nullptr;
    static int lastNumber = 0;
    const int number = CodePage::number();
    if (!last || number != lastNumber) {
        auto found = made.find(number);
        if (found == made.end())
            found = made.emplace(number, makeCaseTable()).first;
        last = &found->second;
        lastNumber = number;
    }
    return *last;
}

// Whether key holds a NUL or a byte of the high half, eight bytes at a
// time: the test of almost every key of a file, on every line. A key of
// eight bytes or more ends with a word that may overlap the one before.
bool hasNulOrHighByte(QByteArrayView key)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const auto flagged = [&](qsizetype at) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + at, sizeof word);
        // A byte's high bit, or a zero byte's borrow, which only a zero
        // byte starts.
        return (word - ones) | word;
    };
    const qsizetype size = key.size();
    std::uint64_t found = 0;
    if (size < 8) {
        for (const char c : key) {
            const auto byte = static_cast<unsigned char>(c);
            found |= (byte - 1u) | byte;
        }
    } else {
        for (qsizetype i = 0; i + 8 < size; i += 8)
            found |= flagged(i);
        found |= flagged(size - 8);
    }
    return (found & highs) != 0;
}

bool needsNormalizing(QByteArrayView key, const CaseTable &table)
{
    if (table.highOnly && !hasNulOrHighByte(key))
        return false;
    return std::any_of(key.begin(), key.end(),
                       [&](char c) { return table.special[static_cast<unsigned char>(c)]; });
}

QByteArray normalized(QByteArrayView key, const CaseTable &table)
{
    QByteArray copy;
    copy.reserve(key.size() * 3);
    for (const char c : key) {
        const unsigned char byte = asciiUpper(static_cast<unsigned char>(c));
        if (table.special[static_cast<unsigned char>(c)]) {
            copy.append('\0');
            copy.append(static_cast<char>('0' | (byte >> 4)));
            copy.append(static_cast<char>('0' | (byte & 0xF)));
        } else {
            copy.append(c);
        }
    }
    return copy;
}

std::uint32_t hashOf(QByteArrayView key, bool plain, const CaseTable &table)
{
    return plain ? KeyPositions::hash(key) : KeyPositions::hash(normalized(key, table));
}

// What a byte is to the loader's split of a line.
enum ByteClass : unsigned char
{
    Plain,
    Space,
    Hash,
    Slash
};

constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : {' ', '\t', '\v', '\f', '\r'})
        classes[c] = Space;
    classes['#'] = Hash;
    classes['/'] = Slash;
    return classes;
}();

// The bytes of a word of eight that may not be Plain (a byte up to the
// blank, among them the loader's whitespace, "#" or "/"), each marked by
// its high bit: the first is one, the others may not be (a borrow from it
// marks the byte after it too).
std::uint64_t mayNotBePlain(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const auto zeroBytes = [&](std::uint64_t x) { return (x - ones) & ~x & highs; };
    const std::uint64_t upToBlank = (word - ('!' * ones)) & ~word & highs;
    return upToBlank | zeroBytes(word ^ ('#' * ones)) | zeroBytes(word ^ ('/' * ones));
}

bool hasEditorKey(const EditorReading::Line &line)
{
    return line.isEntry() && line.keptKeyLength() > 0;
}

} // namespace

bool GameReading::isWhitespace(unsigned char byte)
{
    return byteClasses[byte] == Space;
}

bool GameReading::sameKey(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiUpper(static_cast<unsigned char>(x)) ==
                      asciiUpper(static_cast<unsigned char>(y));
           });
}

std::uint32_t GameReading::hashKey(QByteArrayView key)
{
    const CaseTable &table = caseTable();
    return hashOf(key, !needsNormalizing(key, table), table);
}

bool GameReading::comparesKeysAsTheEditor(QByteArrayView key)
{
    return !needsNormalizing(key, caseTable());
}

bool GameReading::replacesText(QByteArrayView key)
{
    return std::any_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool GameReading::isTextFile(QStringView fileName)
{
    return fileName.endsWith(QLatin1String(".fxt"), Qt::CaseInsensitive);
}

// Letter by letter in upper case, as Windows orders the names of a folder;
// names that differ only in case (which a Windows folder cannot hold side
// by side) by their code units. Neither depends on the locale, so that the
// order is the same on every system.
bool GameReading::readsBefore(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char32_t x = QChar::toUpper(char32_t(a[i].unicode()));
        const char32_t y = QChar::toUpper(char32_t(b[i].unicode()));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.compare(b, Qt::CaseSensitive) < 0;
}

GameReading::Lines::Lines(QByteArrayView content, std::optional<qsizetype> endOfFile)
    : m_content(content), m_endOfFile(endOfFile ? *endOfFile : content.indexOf(Line::endOfFile))
{
    if (m_endOfFile < 0)
        m_endOfFile = content.size();
}

const GameReading::Line *GameReading::Lines::take(const EditorReading::Line &editor)
{
    if (m_stopped)
        return nullptr;
    if (!m_joining) {
        // Copied from a constant: made in place, the line would be written
        // in pieces and read back whole, each read waiting for the writes.
        static constexpr Line fresh{};
        m_line = fresh;
        m_line.start = editor.raw.start;
        m_line.number = editor.number();
        m_line.editor = editor;
        m_editorKeys = 0;
    }
    m_line.lastNumber = editor.number();
    if (hasEditorKey(editor) && ++m_editorKeys == 1)
        m_soleEditorKey = editor;

    const FxtLineScanner::Line &raw = editor.raw;
    // A Ctrl+Z is no line break: it is before the line's break, if on it.
    m_line.endsFile = m_endOfFile < raw.next;
    const bool loneCr = raw.next - raw.end == 1 && m_content[raw.end] == '\r';
    m_joining = !m_line.endsFile && loneCr && raw.next < m_endOfFile;
    if (m_joining)
        return nullptr;
    // A CR at the (game's) very end is the line's last character.
    m_line.end = m_line.endsFile ? m_endOfFile : loneCr ? raw.next : raw.end;
    finish();
    m_stopped = m_line.stopsTheFile();
    return &m_line;
}

void GameReading::Lines::finish()
{
    Line &line = m_line;
    split(m_content, line);
    if (line.hasKey()) {
        line.editorsKey = !line.isJoined() && hasEditorKey(line.editor) &&
                          line.keyStart == line.editor.parsed.keyStart &&
                          line.keyLength == line.editor.keptKeyLength();
        const QByteArrayView key = m_content.sliced(line.keyStart, line.keyLength);
        const CaseTable &table = caseTable();
        line.plainKey = !needsNormalizing(key, table);
        line.hash =
            line.editorsKey && line.plainKey ? line.editor.hash : hashOf(key, line.plainKey, table);
    }

    if (line.kind == Line::TooLong)
        line.difference = Difference::StopsReading;
    else if (line.endsFile)
        line.difference = Difference::EndsFile;
    else if (line.isJoined())
        line.difference = (m_editorKeys == 0 && !line.hasKey()) ||
                                  (m_editorKeys == 1 && agrees(line, m_soleEditorKey))
                              ? Difference::None
                              : Difference::JoinedLines;
    else
        line.difference = compare(line);
}

void GameReading::split(QByteArrayView content, Line &line)
{
    if (stopsReading(line.length())) {
        line.kind = Line::TooLong;
        return;
    }
    const char *data = content.data();
    qsizetype i = line.start;
    // Most of a key is plain: it is passed over eight bytes a step, up to
    // the first byte that may not be.
    for (; line.end - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (const std::uint64_t marks = mayNotBePlain(word)) {
            if constexpr (std::endian::native == std::endian::little)
                i += std::countr_zero(marks) / 8;
            break;
        }
    }
    for (; i < line.end; ++i) {
        switch (byteClasses[static_cast<unsigned char>(data[i])]) {
        case Plain:
            continue;
        case Slash:
            if (i + 1 == line.end || data[i + 1] != '/')
                continue;
            [[fallthrough]];
        case Hash:
            line.kind = Line::Comment;
            line.commentStart = i;
            return;
        case Space:
            line.kind = Line::Entry;
            line.keyStart = line.start;
            line.keyLength = i - line.start;
            line.separator = i;
            line.textStart = i + 1;
            line.textLength = line.end - line.textStart;
            if (line.textLength > 0 && data[line.textStart] == '#') {
                line.textEmptied = true;
                line.textLength = 0;
            }
            return;
        }
    }
}

bool GameReading::agrees(const Line &line, const EditorReading::Line &editor)
{
    // Equal spans are equal bytes, and unequal spans unequal ones: the
    // editor's key starts after the bytes it trims, the game's at the
    // line's start, and a key holding "=" is cut short by the editor only.
    const FxtFormat::Line &parsed = editor.parsed;
    return line.hasKey() && editor.equals < 0 && line.keyStart == parsed.keyStart &&
           line.keyLength == parsed.keyLength && !line.textEmptied &&
           line.textLength == parsed.textLength &&
           (line.textLength == 0 || line.textStart == parsed.textStart);
}

GameReading::Difference GameReading::compare(const Line &line)
{
    const EditorReading::Line &editor = line.editor;
    if (!hasEditorKey(editor))
        return line.hasKey() ? Difference::OtherEntry : Difference::None;
    if (line.kind == Line::Comment)
        return Difference::CommentInKey;
    if (line.kind == Line::Nothing)
        return Difference::NoBlank;
    if (line.keyLength == 0)
        return Difference::NoKey;
    if (agrees(line, editor))
        return Difference::None;
    const FxtFormat::Line &parsed = editor.parsed;
    if (editor.equals < 0 && line.keyStart == parsed.keyStart && line.keyLength == parsed.keyLength)
        return line.textEmptied ? Difference::EmptiedText : Difference::OtherText;
    if (line.keyStart == parsed.keyStart && line.separator < parsed.keyStart + parsed.keyLength)
        return Difference::SplitKey;
    return Difference::OtherEntry;
}

void GameReading::Keys::reserve(std::size_t count)
{
    m_reserved += count;
    m_positions.reserve(m_reserved);
}

std::optional<GameReading::Keys::Conflict> GameReading::Keys::add(QByteArrayView key,
                                                                  std::uint32_t hash, Origin origin)
{
    return add(key, hash, !needsNormalizing(key, caseTable()), origin);
}

std::optional<GameReading::Keys::Conflict>
GameReading::Keys::add(QByteArrayView key, std::uint32_t hash, bool plain, Origin origin)
{
    if (!plain)
        m_normalized.push_back(normalized(key, caseTable()));
    qsizetype *stored = m_positions.addOrFind(plain ? key : QByteArrayView(m_normalized.back()),
                                              hash, position(origin));
    if (!stored) {
        ++m_count;
        return std::nullopt;
    }
    if (!plain)
        m_normalized.pop_back(); // not taken: nothing refers to it
    // The table's key stays the first one's, upper-cased either way: only
    // its text, and so the line it came from, is replaced.
    const Conflict conflict{Keys::origin(*stored), replacesText(key)};
    if (conflict.replaced)
        *stored = position(origin);
    return conflict;
}

void GameReading::Keys::addFile(QByteArrayView content, qsizetype file)
{
    GameReading(content).read([this](std::uint32_t hash) { prefetch(hash); },
                              [&](const Line &line) {
                                  if (line.hasKey())
                                      add(content.sliced(line.keyStart, line.keyLength), line,
                                          file);
                              });
}

std::optional<GameReading::Keys::Origin> GameReading::Keys::find(QByteArrayView key) const
{
    if (m_count == 0)
        return std::nullopt;
    const CaseTable &table = caseTable();
    const qsizetype found = needsNormalizing(key, table) ? m_positions.find(normalized(key, table))
                                                         : m_positions.find(key);
    if (found < 0)
        return std::nullopt;
    return origin(found);
}

// A file's number and a line's in one position: lines of a file that can
// be read number less than 2^31.
qsizetype GameReading::Keys::position(Origin origin)
{
    return (origin.file << 32) | origin.line;
}

GameReading::Keys::Origin GameReading::Keys::origin(qsizetype position)
{
    return {position >> 32, position & 0xFFFFFFFF};
}

std::optional<GameReading::StoppingLine> GameReading::firstStoppingLine(const EntryTable &table)
{
    // The header's lines come first; each entry with a key has a line.
    qsizetype line = FxtFormat::headerLineCount;
    std::optional<StoppingLine> found;
    table.visitForward(0, table.entryCount(),
                       [&](qsizetype entry, QByteArrayView key, QByteArrayView text) {
                           if (!FxtFormat::hasLine(key))
                               return true;
                           ++line;
                           if (found) {
                               ++found->entriesAfter;
                           } else if (const qsizetype length = writtenLineLength(key, text);
                                      stopsReading(length)) {
                               found = StoppingLine{entry, line, length, 0};
                           }
                           return true;
                       });
    return found;
}

} // namespace glossmere
