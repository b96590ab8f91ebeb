#pragma once

#include "editorreading.h"
#include "fxtlinescanner.h"
#include "keypositions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

namespace glossmere {

class EntryTable;

// The game's reading of a mod's text, beside the editor's (EditorReading):
// the game's text loader reads every ".fxt" file of the mod's text folder,
// in name order, into one table of keys, and reads each line by rules of
// its own:
//
// - A line ends at LF (a CR before it belongs to the break); a lone CR is
//   whitespace inside the line, where the editor ends a line at it.
// - A Ctrl+Z byte ends the file: the loader reads through the C runtime's
//   text mode on Windows, which takes that byte for the end of the file.
//   The line it is on is read up to it.
// - A line of more than longestLine characters, its break not counted,
//   ends the reading of the file: nothing from it on is read.
// - A "#" or "//" before the first whitespace character (blank, tab,
//   vertical tab, form feed, CR) makes the line a comment.
// - The key ends at the first whitespace character, and the text is all
//   that follows that one character, untrimmed; a text starting with "#"
//   is empty. A line starting with whitespace gives an entry with the empty
//   key; a line without whitespace gives nothing.
// - The table keeps each key upper-cased by the C library's toupper in its
//   default locale, which knows the ASCII letters only: "ПРИВЕТ" and
//   "привет" are two keys to the game, on every code page. It looks a key
//   up as it is spelt, in a hash map whose comparison is exact, and inserts
//   it upper-cased: a later key in upper case finds the one it has and is
//   refused, its first text stays; one with a lower-case letter finds none,
//   and its insert replaces the text (Keys).
//
// Each line of the game's reading comes with the editor's reading of the
// same bytes and how the two differ, so that whoever shows the game's
// reading (fxt check, and the editor's save question about a line that
// stops the game) shows the same differences. An entry
// with the empty key counts as no entry on either side: no script can name
// it, and the editor's save drops it.
class GameReading
{
public:
    // The loader reads a line into a buffer of 256 bytes.
    static constexpr qsizetype longestLine = 255;
    // The older script commands name a text by a label of up to 7
    // characters; a longer key is reached only by those that take long labels.
    static constexpr qsizetype longestLabel = 7;

    // What the game reads otherwise than the editor, the first that applies.
    enum class Difference
    {
        None,
        StopsReading, // the line is too long: nothing from it on is read
        EndsFile,     // a Ctrl+Z byte: nothing after it is read
        JoinedLines,  // a lone CR joins lines the editor reads apart
        CommentInKey, // "#" or "//" in the editor's key: a comment to the game
        SplitKey,     // a tab, vertical tab or form feed in the editor's key ends the game's
        NoKey,        // the line starts with whitespace: no key
        NoBlank,      // no whitespace on the line: no entry
        EmptiedText,  // the text starts with "#": the game's is empty
        OtherText,    // the same key with another text: the end of the line, which the editor trims
        OtherEntry,   // an entry whose key the editor does not read from the line
    };

    struct Line
    {
        enum Kind
        {
            Nothing, // no whitespace: nothing is read
            Comment,
            Entry,
            TooLong // the reading of the file ends here
        };
        // The one character, Ctrl+Z, that the loader's text mode takes for
        // the end of the file.
        static constexpr char endOfFile = '\x1A';

        Kind kind = Nothing;
        // The line without its break. Offsets are into the content.
        qsizetype start = 0;
        qsizetype end = 0;
        // The numbers the editor gives the first and the last of its lines
        // that this line holds: more than one where lone CRs join them.
        qsizetype number = 0;
        qsizetype lastNumber = 0;
        qsizetype keyStart = 0;
        qsizetype keyLength = 0;
        qsizetype separator = -1;    // the whitespace character that ends the key, or -1
        qsizetype commentStart = -1; // the "#" or "//" that makes a comment, or -1
        qsizetype textStart = 0;     // the text as the game keeps it
        qsizetype textLength = 0;
        bool textEmptied = false; // a text that starts with "#", which the game keeps none of
        bool endsFile = false;    // a Ctrl+Z at end: the game reads nothing after the line
        // The key is the editor's, from the same bytes of one of its lines.
        bool editorsKey = false;
        // The key holds no letter the game and the editor pair otherwise
        // (comparesKeysAsTheEditor).
        bool plainKey = false;
        std::uint32_t hash = 0;     // of a non-empty key, as Keys hashes it; 0 otherwise
        EditorReading::Line editor; // the editor's reading of the first of its lines
        Difference difference = Difference::None;

        bool hasKey() const { return kind == Entry && keyLength > 0; }
        qsizetype length() const { return end - start; }
        bool isJoined() const { return lastNumber > number; }
        bool stopsTheFile() const { return kind == TooLong || endsFile; }
    };

    // The keys the game has taken so far, from one file or several, each
    // with where it was taken from.
    class Keys
    {
    public:
        struct Origin
        {
            qsizetype file = 0; // the caller's number of the file
            qsizetype line = 0;
        };

        // A key the game has already: where the text it has for it came
        // from, and whether the later line's text replaces that one
        // (replacesText) or the later line is ignored.
        struct Conflict
        {
            Origin earlier;
            bool replaced = false;
        };

        bool isEmpty() const { return m_count == 0; }
        // Makes room for count keys more.
        void reserve(std::size_t count);
        void prefetch(std::uint32_t hash) const { m_positions.prefetch(hash); }
        // Takes key (not empty; hash is GameReading::hashKey(key)) as the
        // game's table does, and returns the conflict with an equal key it
        // has already, if any: after a replacement the text is origin's, and
        // a key that follows conflicts with that. key must stay valid while
        // the keys are used.
        std::optional<Conflict> add(QByteArrayView key, std::uint32_t hash, Origin origin);
        // The same for the key of line (its bytes, key), whose reading knows
        // already how the key is compared.
        std::optional<Conflict> add(QByteArrayView key, const Line &line, qsizetype file)
        {
            return add(key, line.hash, line.plainKey, {file, line.number});
        }
        // Takes every key the game reads from content, a file's as the
        // editor reads it (EditorReading::content()), numbered file.
        // content must stay valid while the keys are used.
        void addFile(QByteArrayView content, qsizetype file);
        // Where the text the game has for key came from, if it has the key:
        // what add() would conflict with, without taking key.
        std::optional<Origin> find(QByteArrayView key) const;

    private:
        std::optional<Conflict> add(QByteArrayView key, std::uint32_t hash, bool plain,
                                    Origin origin);
        static qsizetype position(Origin origin);
        static Origin origin(qsizetype position);

        KeyPositions m_positions;
        std::size_t m_count = 0;
        std::size_t m_reserved = 0;
        std::deque<QByteArray>
            m_normalized; // keys in the form KeyPositions matches as the game does
    };

    // The game's lines made from the editor's, for a reader that goes
    // through the editor's lines anyway: one reading of the lines then
    // gives both.
    class Lines
    {
    public:
        // content is what the editor's lines are of (EditorReading::content()).
        // endOfFile, where given, is where its first Ctrl+Z is (-1: none),
        // found beforehand: a look through a large file takes a while.
        explicit Lines(QByteArrayView content, std::optional<qsizetype> endOfFile = {});

        // Takes the editor's next line, in order. Returns the game's line it
        // ends, or nullptr: while a lone CR joins it to the next, and for
        // every line after one too long or one with a Ctrl+Z, at which the
        // game stops reading.
        // The line returned stays valid until the next call.
        const Line *take(const EditorReading::Line &editor);
        bool stopped() const { return m_stopped; }

    private:
        void finish();

        QByteArrayView m_content;
        qsizetype m_endOfFile; // the game's: the first Ctrl+Z, else the content's end
        Line m_line;           // the line being read
        bool m_joining = false;
        bool m_stopped = false;
        // The editor's entries with a key on the lines joined, and the
        // only one of them while there is only one.
        qsizetype m_editorKeys = 0;
        EditorReading::Line m_soleEditorKey;
    };

    explicit GameReading(QByteArrayView content) : m_content(content) {}

    // Reads the lines in order and calls visit(const Line &) for each, up to
    // and including a line that is too long or holds a Ctrl+Z. Lines are
    // read in batches: prefetch(hash) is called with the hash of each key as
    // it is read, so that the caller's lookups of a batch find what they
    // read first in the cache (see EditorReading::read).
    template <typename Prefetch, typename Visit>
    void read(Prefetch &&prefetch, Visit &&visit) const;
    template <typename Visit> void read(Visit &&visit) const
    {
        read([](std::uint32_t) {}, visit);
    }

    // Whether a line of length characters, its break not counted, ends the
    // game's reading of the file.
    static bool stopsReading(qsizetype length) { return length > longestLine; }
    // Whether the line a save writes for an entry (writtenLineLength) ends
    // the game's reading: it is too long, or holds a Ctrl+Z. Of cells
    // without line breaks, as the editor keeps them.
    static bool writtenLineStops(QByteArrayView key, QByteArrayView text)
    {
        return stopsReading(writtenLineLength(key, text)) || key.contains(Line::endOfFile) ||
               text.contains(Line::endOfFile);
    }
    // The line a save writes for an entry: its key, a blank, its text.
    static qsizetype writtenLineLength(QByteArrayView key, QByteArrayView text)
    {
        return key.size() + 1 + text.size();
    }

    // The first line of the file a save of table would write that ends the
    // game's reading there, if any: the entry it is of, its number in the
    // file, its length, and how many written entries come after it.
    struct StoppingLine
    {
        qsizetype entry = 0;
        qsizetype line = 0;
        qsizetype length = 0;
        qsizetype entriesAfter = 0;
    };
    static std::optional<StoppingLine> firstStoppingLine(const EntryTable &table);

    static bool isWhitespace(unsigned char byte);
    static bool isLongKey(QByteArrayView key) { return key.size() > longestLabel; }
    // Whether the game takes a and b for the same key (see Keys): the same
    // once their ASCII letters are upper-cased.
    static bool sameKey(QByteArrayView a, QByteArrayView b);
    static std::uint32_t hashKey(QByteArrayView key);
    // Whether the keys the game takes for the same as key are those the
    // editor takes for the same (CodePage::equalsIgnoringCase): while key
    // holds no letter of the code page's own with a case pair, which the
    // editor pairs and the game does not.
    static bool comparesKeysAsTheEditor(QByteArrayView key);
    // Whether key, when the game has an equal one already, replaces the
    // text it has, rather than being refused: whether it holds a lower-case
    // ASCII letter, which makes the lookup miss the key kept upper-cased.
    static bool replacesText(QByteArrayView key);

    // Whether the loader reads a file of this name: one ending in ".fxt",
    // in any case.
    static bool isTextFile(QStringView fileName);
    // Whether the loader reads the file named a before the one named b.
    static bool readsBefore(QStringView a, QStringView b);

private:
    static constexpr int batchSize = 16;

    static void split(QByteArrayView content, Line &line);
    // How line, of one of the editor's lines, differs from the editor's reading.
    static Difference compare(const Line &line);
    // Whether line has the editor's entry: its key and its text.
    static bool agrees(const Line &line, const EditorReading::Line &editor);

    QByteArrayView m_content;
};

template <typename Prefetch, typename Visit>
void GameReading::read(Prefetch &&prefetch, Visit &&visit) const
{
    std::array<Line, batchSize> batch;
    int pending = 0;
    Lines lines(m_content);
    FxtLineScanner scanner(m_content);
    FxtLineScanner::Line raw;
    while (!lines.stopped() && scanner.next(raw)) {
        const Line *line = lines.take(EditorReading::classify(m_content, raw));
        if (!line)
            continue;
        batch[static_cast<std::size_t>(pending++)] = *line;
        if (line->hash != 0)
            prefetch(line->hash);
        if (pending == batchSize) {
            for (const Line &read : batch)
                visit(read);
            pending = 0;
        }
    }
    for (int i = 0; i < pending; ++i)
        visit(std::as_const(batch[static_cast<std::size_t>(i)]));
}

} // namespace glossmere
