/*
 * Checks what EntryRules accepts in a key or a text. Each rule is given as the exact message it
 * returns, and an empty string means no problem. Data-driven slots feed single keys, single texts
 * and before/after edit pairs to the matching rule function. Every key or text that is accepted is
 * also written by FxtFormat::serialize and loaded into a fresh table by FxtReader, and must come
 * back as the bytes CodePage::encode gives for it. The last slot checks that the quick
 * isPlainEntry test agrees with entryProblem on ASCII entries and says false for every other
 * entry.
 */
#include "codepage.h"
#include "entryrules.h"
#include "entrytable.h"
#include "fxtformat.h"
#include "fxtreader.h"
#include "support/entries.h"

#include <QTest>

using namespace glossmere;

namespace {

// The messages are spelled out word for word, so any change to the wording in EntryRules makes
// these tests fail.
const QString equalsSign = QStringLiteral("Key may not contain equals sign (\"=\")");
const QString blanks = QStringLiteral("Key may not contain blanks or control characters");
const QString comment =
    QStringLiteral("Key may not start with \"#\" or \";\": the line would be read as a comment");
const QString lineBreaks = QStringLiteral("Text may not contain line breaks or NUL characters");

// Builds the message for a character code page 1252 cannot hold. %1 is the character itself and %2
// its code point in hex without "U+", as passed by the caller. For example, ("\U0001F600",
// "1F600") names the emoji as one character with its full code point.
QString cannotBeStored(const QString &character, const QString &code)
{
    return QStringLiteral("The character \"%1\" (U+%2) is not in code page 1252 (Western), so an "
                          "FXT file cannot hold it")
        .arg(character, code);
}

// The entry as it comes back from a saved file.
Entries savedAndReadBack(const QString &key, const QString &text)
{
    // The entry makes a full round trip: it is serialized from one table and loaded into a second,
    // empty one. The result therefore holds only what the file kept.
    EntryTable table;
    table.append(QStringView(key), QStringView(text));
    EntryTable read;
    FxtReader::load(FxtFormat::serialize(table), read, QStringLiteral("rules.fxt"));
    return entriesOf(read);
}

} // namespace

// What a key or a text may hold: every one the rules accept comes back the
// same from a saved file.
class TestEntryRules : public QObject
{
    Q_OBJECT

private slots:
    void keyProblem_data();
    void keyProblem();
    void textProblem_data();
    void textProblem();
    void editProblem_data();
    void editProblem();
    void plainEntriesAreThoseWithoutAProblem();
};

void TestEntryRules::keyProblem_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("problem");

    QTest::newRow("plain") << "GXT_1"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
    // Every character below 0x20 gets the same message as a blank, wherever it stands in the key:
    // tab, CR, LF, ESC, code 31 and NUL alike.
    QTest::newRow("equals sign") << "=" << equalsSign;
    QTest::newRow("equals sign inside") << "a=b" << equalsSign;
    QTest::newRow("blank") << "a b" << blanks;
    QTest::newRow("blank at the end") << "ab " << blanks;
    QTest::newRow("blank at the start") << " ab" << blanks;
    QTest::newRow("tab") << "a\tb" << blanks;
    QTest::newRow("control character") << "a\x01"
                                          "b"
                                       << blanks;
    QTest::newRow("escape") << "a\x1b"
                               "b"
                            << blanks;
    QTest::newRow("code 31") << "a\x1f" << blanks;
    QTest::newRow("carriage return") << "a\rb" << blanks;
    QTest::newRow("line feed") << "a\nb" << blanks;
    QTest::newRow("NUL") << QString(QStringLiteral("ab") + QChar(u'\0')) << blanks;
    // Only a leading "#" or ";" is refused. The same characters inside the key or at its end pass.
    QTest::newRow("leading #") << "#key" << comment;
    QTest::newRow("leading ;") << ";key" << comment;
    QTest::newRow("# inside") << "k#y"
                              << "";
    QTest::newRow("; at the end") << "key;"
                                  << "";
    // A character outside the code page is named even when it follows encodable ones. For the
    // emoji the code is the whole code point 1F600.
    QTest::newRow("Cyrillic") << QStringLiteral("\u0414")
                              << cannotBeStored(QStringLiteral("\u0414"), "0414");
    QTest::newRow("Cyrillic after Latin")
        << QStringLiteral("ab\u0414c") << cannotBeStored(QStringLiteral("\u0414"), "0414");
    QTest::newRow("emoji") << QStringLiteral("a\U0001F600")
                           << cannotBeStored(QStringLiteral("\U0001F600"), "1F600");
    QTest::newRow("Latin-1 letters") << QStringLiteral("\u00c9t\u00e9\u00ff") << "";
    // Characters that code page 1252 places outside the Latin-1 range, the euro sign among them,
    // pass. So does U+0081, and it must still survive the round trip.
    QTest::newRow("Windows-1252 letters") << QStringLiteral("\u0160\u0152\u017d\u0178") << "";
    QTest::newRow("euro sign") << QStringLiteral("\u20ac") << "";
    QTest::newRow("no-break space") << QStringLiteral("a\u00a0b") << "";
    QTest::newRow("a byte the code page leaves undefined") << QStringLiteral("a\u0081") << "";
}

void TestEntryRules::keyProblem()
{
    QFETCH(QString, key);
    QFETCH(QString, problem);
    QCOMPARE(EntryRules::keyProblem(key), problem);
    // The text of the saved entry is a fixed "t". value() is taken because a key the rules accept
    // is expected to encode.
    if (problem.isEmpty() && !key.isEmpty()) // an entry without a key has no line
        QCOMPARE(savedAndReadBack(key, QStringLiteral("t")),
                 (Entries{{CodePage::encode(key).value(), "t"}}));
}

void TestEntryRules::textProblem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");

    QTest::newRow("plain") << "Hello"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
    // Texts are refused only for CR, LF and NUL. Blanks, tabs, other control characters, "=" and a
    // leading "#" or ";" are all allowed in a text, though keys refuse them.
    QTest::newRow("carriage return") << "a\rb" << lineBreaks;
    QTest::newRow("line feed") << "a\nb" << lineBreaks;
    QTest::newRow("CR LF at the end") << "ab\r\n" << lineBreaks;
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(u'\0') + u'b') << lineBreaks;
    QTest::newRow("blanks") << "two  words here"
                            << "";
    QTest::newRow("leading blank") << " indented"
                                   << "";
    QTest::newRow("tab") << "a\tb"
                         << "";
    QTest::newRow("other control character") << "a\x01"
                                                "b"
                                             << "";
    QTest::newRow("equals sign") << "a=b"
                                 << "";
    QTest::newRow("leading #") << "#not a comment"
                               << "";
    QTest::newRow("leading ;") << ";not a comment"
                               << "";
    QTest::newRow("Cyrillic") << QStringLiteral("x \u0414")
                              << cannotBeStored(QStringLiteral("\u0414"), "0414");
    QTest::newRow("emoji") << QStringLiteral("nice \U0001F600")
                           << cannotBeStored(QStringLiteral("\U0001F600"), "1F600");
    // A text with both a line break and an unencodable character gets one message, and here it is
    // the line-break one.
    QTest::newRow("line break before an unencodable character")
        << QStringLiteral("a\n\u0414") << lineBreaks;
    QTest::newRow("Latin-1 and Windows-1252")
        << QStringLiteral("\u00c9t\u00e9 \u20ac \u0153 \u2019") << "";
}

void TestEntryRules::textProblem()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QCOMPARE(EntryRules::textProblem(text), problem);
    // Every accepted text, the empty one included, is round-tripped under the key "K".
    if (problem.isEmpty())
        QCOMPARE(savedAndReadBack(QStringLiteral("K"), text),
                 (Entries{{"K", CodePage::encode(text).value()}}));
}

// An edit is judged by what it puts in; what the cell held already stays.
void TestEntryRules::editProblem_data()
{
    // The key column picks keyEditProblem or textEditProblem. before is the cell's content and
    // after is the content once the edit is made.
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("problem");

    QTest::newRow("a letter typed") << true << "KEY"
                                    << "KEYS"
                                    << "";
    QTest::newRow("a blank typed into a clean key") << true << "KEY"
                                                    << "KE Y" << blanks;
    // A tab a loaded file put in a key does not by itself refuse an edit. Typing a letter beside
    // it passes, typing a blank is refused, and deleting the tab passes.
    QTest::newRow("a blank typed next to a tab the file had") << true << "KEY3\tHello"
                                                              << "KEY3\tHello X" << blanks;
    QTest::newRow("a letter typed next to a tab the file had") << true << "KEY3\tHello"
                                                               << "KEY3\tHelloX"
                                                               << "";
    QTest::newRow("the tab the file had deleted") << true << "KEY3\tHello"
                                                  << "KEY3Hello"
                                                  << "";
    QTest::newRow("a tab pasted over a selection") << true << "ABC"
                                                   << "A\tC" << blanks;
    QTest::newRow("equals typed") << true << "AB"
                                  << "A=B" << equalsSign;
    QTest::newRow("# typed inside a key") << true << "AB"
                                          << "A#B"
                                          << "";
    QTest::newRow("# typed at the start") << true << "AB"
                                          << "#AB" << comment;
    // The comment rule looks at the result of the edit. Deleting X from "X#B" leaves "#" in front
    // and is refused, while a key that already began with "#" may grow.
    QTest::newRow("a deletion that leaves # in front") << true << "X#B"
                                                       << "#B" << comment;
    QTest::newRow("a key that started with # from the file") << true << "#AB"
                                                             << "#ABC"
                                                             << "";
    QTest::newRow("a character outside the code page")
        << true << "AB" << QStringLiteral("A\u0414B")
        << cannotBeStored(QStringLiteral("\u0414"), "0414");
    QTest::newRow("an emoji named whole") << false << "ab" << QStringLiteral("a\U0001F600b")
                                          << cannotBeStored(QStringLiteral("\U0001F600"), "1F600");
    QTest::newRow("a line break typed into a text") << false << "ab"
                                                    << "a\nb" << lineBreaks;
    QTest::newRow("a blank typed into a text") << false << "ab"
                                               << "a b"
                                               << "";
    // Texts follow the same idea: a line break the text already had lets a letter be typed next to
    // it.
    QTest::newRow("a letter next to a line break the text had") << false << "a\nb"
                                                                << "a\nbc"
                                                                << "";
}

void TestEntryRules::editProblem()
{
    QFETCH(bool, key);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, problem);
    QCOMPARE(key ? EntryRules::keyEditProblem(before, after)
                 : EntryRules::textEditProblem(before, after),
             problem);
}

// The quick look of an import: for ASCII keys and texts it must say what
// entryProblem() says, for every byte at the start, inside and at the end
// of either; for other bytes it says nothing.
void TestEntryRules::plainEntriesAreThoseWithoutAProblem()
{
    // This class has no initTestCase, so the code page is selected here, before any rule is asked.
    CodePage::select(1252);
    // The fixed cases: plain, an empty key or text or both, a tab in the key, and one byte of 0x80
    // or above in the text or in the key.
    QList<std::pair<QByteArray, QByteArray>> entries = {
        {"KEY", "text"}, {"KEY", ""},        {"", "text"},       {"", ""},
        {"K\tEY", "t"},  {"KEY", "caf\xE9"}, {"K\xC9Y", "text"},
    };
    // Each of the 128 ASCII bytes goes at the start, inside and at the end of the key, once with a
    // text and once with an empty one. It also goes at the same three places in the text. That is
    // 9 entries per byte, 1152 beside the fixed 7.
    for (int c = 0; c < 128; ++c) {
        const QByteArray byte(1, char(c));
        for (const QByteArray &text : {QByteArray("text"), QByteArray()}) {
            entries.append({byte + "KEY", text});
            entries.append({"K" + byte + "Y", text});
            entries.append({"KEY" + byte, text});
        }
        entries.append({"KEY", byte + "text"});
        entries.append({"KEY", "te" + byte + "xt"});
        entries.append({"KEY", "text" + byte});
    }
    for (const auto &[key, text] : entries) {
        const QByteArray both = key + text;
        // The test is on uchar, so bytes 0x80 and above count as non-ASCII rather than as negative
        // chars.
        const bool ascii =
            std::all_of(both.begin(), both.end(), [](char c) { return uchar(c) < 0x80; });
        const bool noProblem =
            EntryRules::entryProblem(QString::fromLatin1(key), QString::fromLatin1(text)).isEmpty();
        const bool plain = EntryRules::isPlainEntry(key, text);
        // For ASCII entries the quick test must match the full rules exactly. The failure message
        // shows key and text percent-encoded so control bytes are readable. For any other entry
        // isPlainEntry must say false.
        if (ascii)
            QVERIFY2(plain == noProblem,
                     (key.toPercentEncoding() + " " + text.toPercentEncoding()).constData());
        else
            QVERIFY(!plain);
    }
}

QTEST_MAIN(TestEntryRules)
#include "tst_entryrules.moc"
