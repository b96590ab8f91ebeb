#include "gamechecker.h"

#include "displaytext.h"
#include "editorreading.h"
#include "text.h"

#include <algorithm>

namespace glossmere {

namespace {

using Difference = GameReading::Difference;

// What a message about a line may say, worked out once for every wording.
struct Facts
{
    explicit Facts(const GameReading::Line &line) : line(line) {}

    const GameReading::Line &line;
    QString editorKey; // the editor's key, as the line writes it
    QString key;       // the game's key and text
    QString text;
    QString what;       // the whole of what the game reads from the line
    QString lines;      // "lines 4 to 6"
    QString separator;  // the whitespace character that ends the game's key
    QString comment;    // "#" or "//", quoted
    qsizetype lost = 0; // the editor's entries the game misses, of a line that stops it
};

constexpr struct
{
    char byte;
    const char *name;
} whitespaceNames[] = {
    {' ', "a blank"},      {'\t', "a tab"}, {'\v', "a vertical tab"},
    {'\f', "a form feed"}, {'\r', "a CR"},
};

QString whitespaceName(char byte)
{
    for (const auto &named : whitespaceNames) {
        if (named.byte == byte)
            return QLatin1String(named.name);
    }
    return QStringLiteral("whitespace");
}

// ", and misses the last 3 entries", or that none is lost.
QString missed(const Facts &f)
{
    if (f.lost > 0)
        return QStringLiteral(", and misses the last ") + Text::counted(f.lost, "entry", "entries");
    return QStringLiteral(" (no entry is lost)");
}

QString stopsReading(const Facts &f)
{
    const QString length = QString::number(f.line.length());
    QString message =
        f.line.isJoined()
            ? QStringLiteral("the game takes no lone CR for a line break: to it, %1 are one line "
                             "of %2 characters")
                  .arg(f.lines, length)
            : QStringLiteral("the line is %1 characters long").arg(length);
    message += QStringLiteral(", more than the %1 the game reads: it stops reading the file here")
                   .arg(GameReading::longestLine);
    return message + missed(f);
}

QString endsFile(const Facts &f)
{
    const QString endOfFile =
        QStringLiteral(" a Ctrl+Z (\\x1a), the end of the file to the game: ");
    if (f.line.length() == 0)
        return QStringLiteral("the line starts with") + endOfFile +
               QStringLiteral("it stops reading the file here") + missed(f);
    QString read =
        f.line.hasKey() ? QStringLiteral(" as the key %1 with the text %2").arg(f.key, f.text)
        : f.line.kind == GameReading::Line::Entry ? QStringLiteral(" as an entry without a key")
        : f.line.kind == GameReading::Line::Comment
            ? QStringLiteral(" as a comment")
            : QStringLiteral(", which has no whitespace and gives no entry");
    return QStringLiteral("the line holds") + endOfFile +
           QStringLiteral("it reads the line up to it") + read +
           QStringLiteral(", stops reading the file there") + missed(f);
}

QString joinedLines(const Facts &f)
{
    return QStringLiteral("the game takes no lone CR for a line break: to it, %1 are one line, %2")
        .arg(f.lines, f.what);
}

QString commentInKey(const Facts &f)
{
    return QStringLiteral("the key %1 holds %2: the game takes the line for a comment, and has no "
                          "entry %1")
        .arg(f.editorKey, f.comment);
}

QString splitKey(const Facts &f)
{
    return QStringLiteral("the key %1 holds %2: the game ends the key there, and reads the key %3 "
                          "with the text %4")
        .arg(f.editorKey, f.separator, f.key, f.text);
}

QString noKey(const Facts &f)
{
    return QStringLiteral("the line starts with %1: the game reads it as an entry without a key, "
                          "and has no entry %2")
        .arg(f.separator, f.editorKey);
}

QString noBlank(const Facts &f)
{
    return QStringLiteral("the line has no blank: the game reads nothing from it, and has no entry "
                          "%1 until the next save writes the line with one")
        .arg(f.editorKey);
}

QString emptiedText(const Facts &f)
{
    return QStringLiteral("the text of %1 starts with \"#\": the game reads it as empty")
        .arg(f.key);
}

QString otherText(const Facts &f)
{
    return QStringLiteral("the game keeps the end of the line that the editor trims: it reads the "
                          "text of %1 as %2")
        .arg(f.key, f.text);
}

QString otherEntry(const Facts &f)
{
    const QString entry = QStringLiteral("the key %1 with the text %2").arg(f.key, f.text);
    if (f.line.editor.parsed.kind == FxtFormat::Line::Comment)
        return QStringLiteral("the game takes no \";\" for a comment: it reads this line as ") +
               entry;
    return QStringLiteral("the game reads this line as ") + entry;
}

// Each way the game's reading can differ from the editor's, and what the
// modder is told of it.
constexpr struct
{
    Difference difference;
    QString (*message)(const Facts &);
} wordings[] = {
    {Difference::StopsReading, stopsReading}, {Difference::EndsFile, endsFile},
    {Difference::JoinedLines, joinedLines},   {Difference::CommentInKey, commentInKey},
    {Difference::SplitKey, splitKey},         {Difference::NoKey, noKey},
    {Difference::NoBlank, noBlank},           {Difference::EmptiedText, emptiedText},
    {Difference::OtherText, otherText},       {Difference::OtherEntry, otherEntry},
};

} // namespace

GameChecker::GameChecker(QByteArrayView content, qsizetype file, const QStringList &fileNames,
                         GameReading::Keys &keys,
                         const QHash<qsizetype, qsizetype> &editorDuplicates, bool last,
                         bool longKeys, std::function<void(const Finding &)> found)
    : m_content(content), m_lines(content), m_file(file), m_fileNames(fileNames), m_keys(keys),
      m_editorDuplicates(editorDuplicates), m_last(last), m_longKeys(longKeys),
      m_editorsKeys(keys.isEmpty()), m_found(std::move(found))
{
}

void GameChecker::reserve(std::size_t count)
{
    m_expectedKeys = count;
    if (!m_editorsKeys)
        m_keys.reserve(count);
}

void GameChecker::finish()
{
    if (m_editorsKeys && !m_last)
        takeKeysBefore(m_content.size());
    m_editorsKeys = false;
}

void GameChecker::takeKeysBefore(qsizetype offset)
{
    m_keys.reserve(m_expectedKeys);
    GameReading(m_content.first(offset))
        .read([this](std::uint32_t hash) { m_keys.prefetch(hash); },
              [this](const Line &line) {
                  if (line.hasKey())
                      m_keys.add(m_content.sliced(line.keyStart, line.keyLength), line, m_file);
              });
}

void GameChecker::take(const EditorReading::Line &line)
{
    if (const Line *gameLine = m_lines.take(line))
        check(*gameLine);
}

// A line whose text the game reads otherwise leaves the key as it is, and
// after a line too long the game takes none. A line cut by a Ctrl+Z keeps
// its key, or has none, but for its part after the Ctrl+Z; and the editor's
// duplicates tell the game's only of keys the two compare alike.
bool GameChecker::keepsTheEditorsKeys(const Line &line)
{
    switch (line.difference) {
    case Difference::None:
    case Difference::EmptiedText:
    case Difference::OtherText:
        return !line.hasKey() || line.plainKey;
    case Difference::StopsReading:
        return true;
    case Difference::EndsFile:
        return !line.hasKey() || (line.editorsKey && line.plainKey);
    default:
        return false;
    }
}

void GameChecker::check(const Line &line)
{
    if (m_editorsKeys && !keepsTheEditorsKeys(line)) {
        takeKeysBefore(line.start);
        m_editorsKeys = false;
    }
    if (line.difference != Difference::None) {
        if (line.stopsTheFile())
            m_stopLine = line.number;
        add(line.number, difference(line));
    }
    if (!line.hasKey())
        return;
    const QByteArrayView key = m_content.sliced(line.keyStart, line.keyLength);
    // Most lines of a file whose keys the editor's duplicates tell have none.
    const qsizetype editorsFirst = m_editorsKeys ? m_editorDuplicates.value(line.number) : 0;
    if (!m_editorsKeys || editorsFirst > 0) {
        if (const auto found = conflict(key, line, editorsFirst))
            add(line.number, conflicting(key, line.number, *found));
    }
    if (m_longKeys && GameReading::isLongKey(key)) {
        add(line.number,
            QStringLiteral("the key %1 is longer than %2 characters: the game's "
                           "scripts reach it only by the commands that take long "
                           "labels")
                .arg(DisplayText::quoted(key), QString::number(GameReading::longestLabel)));
    }
}

QString GameChecker::difference(const Line &line) const
{
    const FxtFormat::Line &editor = line.editor.parsed;
    Facts facts(line);
    facts.editorKey = DisplayText::quoted(m_content.sliced(editor.keyStart, editor.keyLength));
    facts.key = DisplayText::quoted(m_content.sliced(line.keyStart, line.keyLength));
    facts.text = DisplayText::quoted(m_content.sliced(line.textStart, line.textLength));
    facts.what =
        line.hasKey() ? QStringLiteral("the key %1 with the text %2").arg(facts.key, facts.text)
        : line.kind == Line::Entry   ? QStringLiteral("an entry without a key")
        : line.kind == Line::Comment ? QStringLiteral("a comment")
                                     : QStringLiteral("without whitespace, which gives no entry");
    facts.lines = QStringLiteral("lines %1 to %2").arg(line.number).arg(line.lastNumber);
    if (line.separator >= 0)
        facts.separator = whitespaceName(m_content[line.separator]);
    if (line.commentStart >= 0)
        facts.comment = m_content[line.commentStart] == '#' ? QStringLiteral("\"#\"")
                                                            : QStringLiteral("\"//\"");
    if (line.stopsTheFile())
        // The entry of a line cut short by a Ctrl+Z is the game's still, if
        // its key is.
        facts.lost =
            entriesFrom(line.start) - (line.kind != Line::TooLong && line.editorsKey ? 1 : 0);
    const auto wording = std::find_if(std::begin(wordings), std::end(wordings), [&](const auto &w) {
        return w.difference == line.difference;
    });
    return wording->message(facts);
}

// The key the game has already, if it has, as Keys tells it; first is the
// editor's first line of the key, while the editor's duplicates tell.
std::optional<GameReading::Keys::Conflict> GameChecker::conflict(QByteArrayView key,
                                                                 const Line &line, qsizetype first)
{
    if (!m_editorsKeys)
        return m_keys.add(key, line, m_file);
    const GameReading::Keys::Conflict found{{m_file, m_replacements.value(first, first)},
                                            GameReading::replacesText(key)};
    if (found.replaced)
        m_replacements.insert(first, line.number);
    return found;
}

QString GameChecker::conflicting(QByteArrayView key, qsizetype line,
                                 const GameReading::Keys::Conflict &conflict) const
{
    const GameReading::Keys::Origin &earlier = conflict.earlier;
    // The editor's error says the key is used twice; the game reads on.
    if (earlier.file == m_file && m_editorDuplicates.value(line) == earlier.line) {
        if (conflict.replaced)
            return QStringLiteral("the game reads on: a key with a lower-case letter replaces the "
                                  "text of line %1 for this key: it shows this line's, and that "
                                  "one is lost")
                .arg(earlier.line);
        return QStringLiteral("the game reads on: it keeps the text of line %1 for this key and "
                              "ignores this line")
            .arg(earlier.line);
    }
    if (conflict.replaced)
        return QStringLiteral("the game already has the key %1 from %2, but a key with a "
                              "lower-case letter replaces its text: it shows this line's, and "
                              "that one is lost")
            .arg(DisplayText::quoted(key), origin(earlier));
    return QStringLiteral("the game already has the key %1 from %2: it keeps that one and ignores "
                          "this line")
        .arg(DisplayText::quoted(key), origin(earlier));
}

QString GameChecker::origin(const GameReading::Keys::Origin &origin) const
{
    if (origin.file == m_file)
        return QStringLiteral("line %1").arg(origin.line);
    return QStringLiteral("%1:%2").arg(m_fileNames.value(origin.file),
                                       QString::number(origin.line));
}

qsizetype GameChecker::entriesFrom(qsizetype offset) const
{
    qsizetype entries = 0;
    EditorReading(m_content.sliced(offset)).read([&](const EditorReading::Line &line) {
        if (line.isEntry())
            ++entries;
    });
    return entries;
}

void GameChecker::add(qsizetype line, const QString &message)
{
    ++m_warnings;
    m_found({line, Finding::Warning, message});
}

} // namespace glossmere
