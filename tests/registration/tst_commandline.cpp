/*
 * Checks CommandLine's reading of Windows-style command lines against the shared table of cases,
 * once as 8-bit strings and once as wide strings, with a few extra wide-only rows. A further test
 * checks that CommandLine::argument splits every position by the same rule and gives an empty
 * string past the end.
 */
#include "commandline.h"
#include "commandlinecases.h"

#include <QTest>

namespace glossmere {

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void firstArgument_data();
    void firstArgument();
    void argumentsInTurn();
    void wideCommandLine_data();
    void wideCommandLine();
};

void TestCommandLine::firstArgument_data()
{
    QTest::addColumn<QByteArray>("commandLine");
    QTest::addColumn<QByteArray>("expected");
    // One row per table entry, named after it; the bytes pass through unchanged, including those
    // above 0x7f.
    for (const CommandLineCase &c : commandLineCases)
        QTest::newRow(c.name) << QByteArray(c.commandLine) << QByteArray(c.firstArgument);
}

void TestCommandLine::firstArgument()
{
    QFETCH(QByteArray, commandLine);
    QFETCH(QByteArray, expected);
    const std::string first = CommandLine::firstArgument(commandLine.toStdString());
    QCOMPARE(QByteArray::fromStdString(first), expected);
}

// Every argument, not only the first, is read by the same rule, and the
// program's own name is argument 0.
void TestCommandLine::argumentsInTurn()
{
    // The empty quotes are dropped, so "two three" is index 2 and fo"u"r is index 3; indexes 4 and
    // 5 lie past the end and must come back empty.
    const std::string_view line = "\"C:\\a b\\g.exe\" one \"\" \"two three\" fo\"u\"r";
    const char *const expected[] = {"C:\\a b\\g.exe", "one", "two three", "four", "", ""};
    for (int i = 0; i < int(std::size(expected)); ++i)
        QCOMPARE(QByteArray::fromStdString(CommandLine::argument(line, i)),
                 QByteArray(expected[i]));
}

// The wide command line, as the program reads it on Windows, by the same
// rule: every 8-bit case widened, and names outside every ANSI code page.
void TestCommandLine::wideCommandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("expected");
    // Latin-1 maps each byte to the code unit of the same value, so 0xe9 becomes U+00E9 and every
    // byte case carries over.
    for (const CommandLineCase &c : commandLineCases)
        QTest::newRow(c.name) << QString::fromLatin1(c.commandLine)
                              << QString::fromLatin1(c.firstArgument);
    QTest::newRow("Cyrillic and Greek in quotes")
        << QStringLiteral("\"C:\\\u041F\u0440\u043E\u0433\\g.exe\" \"C:\\\u039C\u03BF\u03B4 "
                          "\u0441\u0435\u0442.fxt\"")
        << QStringLiteral("C:\\\u039C\u03BF\u03B4 \u0441\u0435\u0442.fxt");
    // toStdWString gives a surrogate pair where wchar_t is 16 bits and a single unit where it is
    // 32, and both must come through whole.
    QTest::newRow("a character beyond the first plane")
        << QStringLiteral("g.exe mod\U0001F600.fxt x") << QStringLiteral("mod\U0001F600.fxt");
    // The whole code unit must count as an ordinary character even though its low byte alone would
    // be a separator or a quote.
    QTest::newRow("units whose low byte is a blank or a quote")
        << QStringLiteral("g.exe \u0120\u0122\u0109.fxt")
        << QStringLiteral("\u0120\u0122\u0109.fxt");
}

void TestCommandLine::wideCommandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, expected);
    const std::wstring line = commandLine.toStdWString();
    QCOMPARE(QString::fromStdWString(CommandLine::firstArgument(std::wstring_view(line))),
             expected);
}

} // namespace glossmere

// No application object is made, since these tests only call string functions.
QTEST_APPLESS_MAIN(glossmere::TestCommandLine)
#include "tst_commandline.moc"
