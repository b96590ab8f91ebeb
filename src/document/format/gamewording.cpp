/*
 * Turns each way the game reads a line otherwise than the editor into one sentence for the modder,
 * and words key conflicts, long keys and unread lines as well. difference() gathers a line's Facts
 * once: the quoted keys and text, what the game reads, the line range, the separator's name, the
 * comment mark and the lost count. It then finds the wording for line.difference in a table and
 * calls that wording's function. Each wording function uses only the Facts it needs. The other
 * methods build their sentences straight from their arguments.
 */
#include "gamewording.h"

#include "displaytext.h"

#include <algorithm>

namespace glossmere {

namespace {

using Difference = GameReading::Difference;

// What a message about a line may say, worked out once for every wording.
struct Facts
{
    // Holds line by reference, so a Facts must not outlive the line given to difference().
    explicit Facts(const GameReading::Line &line) : line(line) {}

    const GameReading::Line &line;
    QString editorKey; // the editor's key, as the line writes it
    QString key;       // the game's key and text
    QString text;
    QString what;       // the whole of what the game reads from the line
    QString lines;      // "lines 4 to 6"
    QString separator;  // the whitespace character that ends the game's key
    QString comment;    // "#" or "//", quoted
    // A count of 0 makes missed() say that no entry is lost.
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

// Searches the five named bytes in turn. For example, '\t' gives "a tab", and any byte not among
// them gives the plain "whitespace".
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
        return QStringLiteral(", and misses the last ") +
               DisplayText::counted(f.lost, "entry", "entries");
    return QStringLiteral(" (no entry is lost)");
}

QString stopsReading(const Facts &f)
{
    // Of a joined line, the length is that of the whole span the game takes for one line, across
    // all its editor lines.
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
    // The game's line ends at the Ctrl+Z, so a length of 0 means the Ctrl+Z is the line's first
    // byte and nothing of the line is read.
    if (f.line.length() == 0)
        return QStringLiteral("the line starts with") + endOfFile +
               QStringLiteral("it stops reading the file here") + missed(f);
    // A key is tested before the kind, so an entry with a key is never worded as "without a key".
    // The last case is a line with neither whitespace nor comment.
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
    // The extra words apply only where the editor parsed the line as a comment and the game still
    // reads an entry from it.
    if (f.line.editor.parsed.kind == FxtFormat::Line::Comment)
        return QStringLiteral("the game takes no \";\" for a comment: it reads this line as ") +
               entry;
    return QStringLiteral("the game reads this line as ") + entry;
}

// Each way the game's reading can differ from the editor's, and what the
// modder is told of it.
constexpr struct
{
    // Each Difference other than None appears once. difference() looks up the line's Difference
    // here and calls the matching function.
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

// line.difference must be one of the ten values in wordings, since None has no entry there. Keys
// and text are sliced from content by the spans in line.
QString GameWording::difference(QByteArrayView content, const GameReading::Line &line,
                                qsizetype lost)
{
    using Line = GameReading::Line;
    const FxtFormat::Line &editor = line.editor.parsed;
    Facts facts(line);
    // The editor's key comes from its own parsed span and the game's key from line's span. The two
    // differ wherever the editor trims bytes before the key or cuts it at "=".
    facts.editorKey = DisplayText::quoted(content.sliced(editor.keyStart, editor.keyLength));
    facts.key = DisplayText::quoted(content.sliced(line.keyStart, line.keyLength));
    facts.text = DisplayText::quoted(content.sliced(line.textStart, line.textLength));
    // The same order as in endsFile(): a key first, then the kind, and last the line without
    // whitespace.
    facts.what =
        line.hasKey() ? QStringLiteral("the key %1 with the text %2").arg(facts.key, facts.text)
        : line.kind == Line::Entry   ? QStringLiteral("an entry without a key")
        : line.kind == Line::Comment ? QStringLiteral("a comment")
                                     : QStringLiteral("without whitespace, which gives no entry");
    // Only joinedLines() and stopsReading() use this. For a line that is not joined, number and
    // lastNumber are equal.
    facts.lines = QStringLiteral("lines %1 to %2").arg(line.number).arg(line.lastNumber);
    // separator and commentStart are negative where the game found none. The fields then stay
    // empty, and only wordings for lines that have them read them.
    if (line.separator >= 0)
        facts.separator = whitespaceName(content[line.separator]);
    if (line.commentStart >= 0)
        facts.comment =
            content[line.commentStart] == '#' ? QStringLiteral("\"#\"") : QStringLiteral("\"//\"");
    facts.lost = lost;
    const auto wording = std::find_if(std::begin(wordings), std::end(wordings), [&](const auto &w) {
        return w.difference == line.difference;
    });
    return wording->message(facts);
}

// Where the line is not too long and editorsKey is set, the game still reads that line's entry up
// to the Ctrl+Z, so one fewer is lost. For example, 5 entries from a Ctrl+Z line with the editor's
// key give 4 lost, and 5 from a too-long line give 5.
qsizetype GameWording::lostEntries(const GameReading::Line &line, qsizetype entriesFromLine)
{
    return entriesFromLine - (line.kind != GameReading::Line::TooLong && line.editorsKey ? 1 : 0);
}

QString GameWording::conflicting(QByteArrayView key, const GameReading::Keys::Conflict &conflict,
                                 const QString &earlier, bool editorsDuplicate)
{
    // The editor's error says the key is used twice; the game reads on.
    if (editorsDuplicate) {
        // replaced means this line's text wins over the text of the earlier line.
        if (conflict.replaced)
            return QStringLiteral("the game reads on: a key with a lower-case letter replaces the "
                                  "text of line %1 for this key: it shows this line's, and that "
                                  "one is lost")
                .arg(conflict.earlier.line);
        return QStringLiteral("the game reads on: it keeps the text of line %1 for this key and "
                              "ignores this line")
            .arg(conflict.earlier.line);
    }
    if (conflict.replaced)
        return QStringLiteral("the game already has the key %1 from %2, but a key with a "
                              "lower-case letter replaces its text: it shows this line's, and "
                              "that one is lost")
            .arg(DisplayText::quoted(key), earlier);
    return QStringLiteral("the game already has the key %1 from %2: it keeps that one and ignores "
                          "this line")
        .arg(DisplayText::quoted(key), earlier);
}

QString GameWording::origin(const GameReading::Keys::Origin &origin, qsizetype file,
                            const QStringList &fileNames)
{
    if (origin.file == file)
        return QStringLiteral("line %1").arg(origin.line);
    return QStringLiteral("%1:%2").arg(fileNames.value(origin.file), QString::number(origin.line));
}

QString GameWording::longKey(QByteArrayView key)
{
    return QStringLiteral("the key %1 is longer than %2 characters: the game's scripts reach it "
                          "only by the commands that take long labels")
        .arg(DisplayText::quoted(key), QString::number(GameReading::longestLabel));
}

QString GameWording::notRead(qsizetype stopLine)
{
    return QStringLiteral("the game stops reading the file at line %1: it never reads this line")
        .arg(stopLine);
}

} // namespace glossmere
