#include "gamereading.h"

#include "codepage.h"
#include "keyindex.h"

#include <QChar>

#include <algorithm>
#include <map>

namespace glossmere {

namespace {

// The game compares keys in upper case; KeyPositions, like the entry
// table, by the code page's case folding. On every page but one the two
// give the same pairs: two bytes have the same upper case exactly when they
// fold alike (Σ, σ and ς are one letter either way, and so are µ, μ and Μ
// on the Greek page). On the Turkish page dotless ı upper-cases to I, which
// folds to i, while ı itself folds to ı: the game takes "ıD", "ID" and "iD"
// for one key, the editor "ıD" for another. So a key is compared by the
// fold of each byte's upper case; where that is not the byte's own fold,
// the key is indexed in a copy holding the former, which the fold then
// matches as the game does.
struct CaseTable
{
    std::array<unsigned char, 256> upperFold{}; // the fold of the byte's upper case
    std::array<bool, 256> differs{};            // upperFold is not the byte's own fold
    bool anyDiffers = false;
};

CaseTable makeCaseTable()
{
    CaseTable table;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t upper = QChar::toUpper(char32_t(CodePage::decodeByte(byte).unicode()));
        const unsigned char upperByte = CodePage::encodeChar(upper).value_or(byte);
        table.upperFold[byte] = CodePage::foldCase(upperByte);
        table.differs[byte] = table.upperFold[byte] != CodePage::foldCase(byte);
        table.anyDiffers = table.anyDiffers || table.differs[byte];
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

bool needsNormalizing(QByteArrayView key, const CaseTable &table)
{
    return table.anyDiffers && std::any_of(key.begin(), key.end(), [&](char c) {
               return table.differs[static_cast<unsigned char>(c)];
           });
}

QByteArray normalized(QByteArrayView key, const CaseTable &table)
{
    QByteArray copy = key.toByteArray();
    for (char &c : copy) {
        const auto byte = static_cast<unsigned char>(c);
        if (table.differs[byte])
            c = static_cast<char>(table.upperFold[byte]);
    }
    return copy;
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
    if (a.size() != b.size())
        return false;
    const CaseTable &table = caseTable();
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (table.upperFold[static_cast<unsigned char>(a[i])] !=
            table.upperFold[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

std::uint32_t GameReading::hashKey(QByteArrayView key)
{
    const CaseTable &table = caseTable();
    return needsNormalizing(key, table) ? KeyPositions::hash(normalized(key, table))
                                        : KeyPositions::hash(key);
}

bool GameReading::comparesKeysAsTheEditor()
{
    return !caseTable().anyDiffers;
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

const GameReading::Line *GameReading::Lines::take(const EditorReading::Line &editor)
{
    if (m_stopped)
        return nullptr;
    if (!m_joining) {
        m_line = Line{};
        m_line.start = editor.raw.start;
        m_line.number = editor.number();
        m_line.editor = editor;
        m_editorKeys = 0;
    }
    m_line.lastNumber = editor.number();
    if (hasEditorKey(editor) && ++m_editorKeys == 1)
        m_soleEditorKey = editor;

    const FxtLineScanner::Line &raw = editor.raw;
    const bool loneCr = raw.next - raw.end == 1 && m_content[raw.end] == '\r';
    m_joining = loneCr && raw.next < m_content.size();
    if (m_joining)
        return nullptr;
    // A CR at the very end is the line's last character.
    m_line.end = loneCr ? raw.next : raw.end;
    finish();
    m_stopped = m_line.kind == Line::TooLong;
    return &m_line;
}

void GameReading::Lines::finish()
{
    Line &line = m_line;
    split(m_content, line);
    if (line.hasKey()) {
        const bool editorsKey = !line.isJoined() && hasEditorKey(line.editor) &&
                                line.keyStart == line.editor.parsed.keyStart &&
                                line.keyLength == line.editor.keptKeyLength();
        const QByteArrayView key = m_content.sliced(line.keyStart, line.keyLength);
        line.hash =
            editorsKey && !needsNormalizing(key, caseTable()) ? line.editor.hash : hashKey(key);
    }

    if (line.kind == Line::TooLong)
        line.difference = Difference::StopsReading;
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
    if (line.length() > longestLine) {
        line.kind = Line::TooLong;
        return;
    }
    const char *data = content.data();
    for (qsizetype i = line.start; i < line.end; ++i) {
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

std::optional<GameReading::Keys::Origin> GameReading::Keys::add(QByteArrayView key,
                                                                std::uint32_t hash, Origin origin)
{
    const CaseTable &table = caseTable();
    const bool copied = needsNormalizing(key, table);
    if (copied)
        m_normalized.push_back(normalized(key, table));
    const qsizetype first =
        m_positions.add(copied ? QByteArrayView(m_normalized.back()) : key, hash, position(origin));
    if (first < 0) {
        ++m_count;
        return std::nullopt;
    }
    if (copied)
        m_normalized.pop_back(); // not taken: nothing refers to it
    return Keys::origin(first);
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

} // namespace glossmere
