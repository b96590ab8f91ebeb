/*
 * Each _data slot lists rows that the matching slot fetches and compares. Besides the two texts,
 * run is checked: it calls a command, returns whether the command finished, and turns anything it
 * throws into exactly one error dialog through ScriptedDialogs, worded by the same full-stop rule.
 */
#include "accesskeys.h"
#include "documenterror.h"
#include "errorreport.h"
#include "scripteddialogs.h"

#include <QTest>

#include <new>
#include <stdexcept>

using namespace glossmere;

// The texts the user sees of menus and error reports: unique access letters
// within a menu, and the full stop of the error report.
class TestAccessKeys : public QObject
{
    Q_OBJECT

private slots:
    void makeUnique_data();
    void makeUnique();
    void textFor_data();
    void textFor();
    void runReportsWhatACommandRaises_data();
    void runReportsWhatACommandRaises();
};

void TestAccessKeys::makeUnique_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("unique");

    // The empty strings are separators. The second "&Save" is the only repeat, so only Save As
    // changes, taking the first letter after S that no earlier caption uses.
    const QStringList fileMenu{"&New FXT",         "&Open FXT", "&Save FXT", "",
                               "&Save FXT As ...", "",          "&Exit"};
    QTest::newRow("the File menu: only Save As changes")
        << fileMenu
        << QStringList{"&New FXT", "&Open FXT", "&Save FXT", "", "S&ave FXT As ...", "", "&Exit"};
    // Traced: the first caption keeps S, the second finds S taken and takes a, and the third finds
    // S and a taken and takes v.
    QTest::newRow("a letter given away is taken by the next")
        << QStringList{"&Save", "&Save As", "&Save Copy"}
        << QStringList{"&Save", "S&ave As", "Sa&ve Copy"};
    // The taken letters are A, B and then a, which matches A because case is ignored. In "&ab"
    // both a and b are taken, so it stays as it is.
    QTest::newRow("every letter taken: unchanged")
        << QStringList{"&Ab", "&Ba", "&ab"} << QStringList{"&Ab", "&Ba", "&ab"};
    // The first caption takes o whatever its case, so the second moves on to p.
    QTest::newRow("case is ignored")
        << QStringList{"&open", "&Open"} << QStringList{"&open", "O&pen"};
    // a and b are taken, so the A and B of "ABc" count as taken too, and c is chosen.
    QTest::newRow("case is ignored for the new letter too")
        << QStringList{"&a", "&b", "&ABc"} << QStringList{"&a", "&b", "AB&c"};
    QTest::newRow("letters beyond ASCII")
        << QStringList{QStringLiteral("&\u00c9dition"), QStringLiteral("&\u00e9cran")}
        << QStringList{QStringLiteral("&\u00c9dition"), QStringLiteral("\u00e9&cran")};
    // A digit is a candidate like a letter: in "A1" the A is taken, so the 1 gets the mark.
    QTest::newRow("digits count") << QStringList{"&Abc", "&Bcd", "&Cd", "&A1"}
                                  << QStringList{"&Abc", "&Bcd", "&Cd", "A&1"};
    QTest::newRow("a digit access letter")
        << QStringList{"&1 first", "&1 second"} << QStringList{"&1 first", "1 &second"};
    // In "a b-c" a and b are taken, the blank and the hyphen are passed over, and c gets the mark.
    QTest::newRow("blanks and signs are no access letters")
        << QStringList{"&ab", "&ba", "&a b-c"} << QStringList{"&ab", "&ba", "a b-&c"};
    // "&&" is a literal ampersand, so "&&Save" uses no letter and the second caption keeps S.
    QTest::newRow("a literal ampersand is no access letter and uses none")
        << QStringList{"&&Save", "&Save"} << QStringList{"&&Save", "&Save"};
    // In "&&S&ave" the marked letter is a, which is free, so nothing moves.
    QTest::newRow("an access letter after a literal ampersand")
        << QStringList{"&Save", "&&S&ave"} << QStringList{"&Save", "&&S&ave"};
    // The mark moves in front of a, and the "&&" before v keeps both of its ampersands.
    QTest::newRow("a literal ampersand stays when the letter moves")
        << QStringList{"&Save", "&Sa&&ve"} << QStringList{"&Save", "S&a&&ve"};
    // S is taken, so the mark moves onto the a that follows the literal ampersand, which gives
    // three ampersands in a row.
    QTest::newRow("the letter after a literal ampersand can be chosen")
        << QStringList{"&Save", "&S&&ave"} << QStringList{"&Save", "S&&&ave"};
    // A trailing ampersand marks no letter, so "Save&" uses none.
    QTest::newRow("captions without an access letter are left alone and use none")
        << QStringList{"Save", "&Save", "Save&"} << QStringList{"Save", "&Save", "Save&"};
    QTest::newRow("separators are untouched")
        << QStringList{"", "&Save", "", "&Save", ""} << QStringList{"", "&Save", "", "S&ave", ""};
}

void TestAccessKeys::makeUnique()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, unique);
    QCOMPARE(AccessKeys::makeUnique(captions), unique);
}

void TestAccessKeys::textFor_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a letter at the end") << "abc"
                                         << "abc.";
    QTest::newRow("a full stop already") << "x."
                                         << "x.";
    QTest::newRow("an ellipsis") << "Wait..."
                                 << "Wait...";
    // A full stop is added only after a last character that sorts after ".": a bracket, "!", "-",
    // a blank or a quote sorts before it, and "/", a digit or a letter sorts after it.
    QTest::newRow("a bracket") << "List index out of bounds (0)"
                               << "List index out of bounds (0)";
    QTest::newRow("an exclamation mark sorts before the full stop") << "Stop!"
                                                                    << "Stop!";
    QTest::newRow("a hyphen sorts before the full stop") << "a-"
                                                         << "a-";
    QTest::newRow("a blank sorts before the full stop") << "a "
                                                        << "a ";
    QTest::newRow("a slash sorts after the full stop") << "a/"
                                                       << "a/.";
    QTest::newRow("a digit") << "error 3"
                             << "error 3.";
    QTest::newRow("a quote") << "Cannot open \"x\""
                             << "Cannot open \"x\"";
    QTest::newRow("a letter beyond ASCII")
        << QStringLiteral("caf\u00e9") << QStringLiteral("caf\u00e9.");
    // An empty message stays empty and gets no full stop.
    QTest::newRow("empty") << ""
                           << "";
}

void TestAccessKeys::textFor()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReport::textFor(message), shown);
}

void TestAccessKeys::runReportsWhatACommandRaises_data()
{
    // failure picks what the command does: 0 finishes, 1 throws a DocumentError, 2 throws
    // std::bad_alloc and 3 throws std::runtime_error.
    QTest::addColumn<int>("failure");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("nothing") << 0 << QStringList{};
    // The message ends in a bracket, so no full stop is added, while "disk on fire" gets one.
    QTest::newRow("a document error") << 1 << QStringList{"List index out of bounds (0)"};
    QTest::newRow("out of memory") << 2 << QStringList{"Out of memory."};
    QTest::newRow("another exception") << 3 << QStringList{"disk on fire."};
}

void TestAccessKeys::runReportsWhatACommandRaises()
{
    QFETCH(int, failure);
    QFETCH(QStringList, errors);
    ScriptedDialogs dialogs;
    ErrorReport report(dialogs);
    // after shows whether the command went on past the point where it could throw.
    bool after = false;
    const bool ran = report.run([&] {
        if (failure == 1)
            throw DocumentError::indexOutOfBounds(0);
        if (failure == 2)
            throw std::bad_alloc();
        if (failure == 3)
            throw std::runtime_error("disk on fire");
        after = true;
    });
    // run returns true only when the command ended without throwing.
    QCOMPARE(ran, failure == 0);
    QCOMPARE(after, failure == 0);
    QCOMPARE(dialogs.errors(), errors);
    QCOMPARE(dialogs.log.size(), errors.size()); // nothing else was shown
}

QTEST_MAIN(TestAccessKeys)
#include "tst_accesskeys.moc"
