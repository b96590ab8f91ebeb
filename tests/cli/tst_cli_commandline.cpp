// The conventions of the fxt command line: help, version, usage errors and
// their exit status, for the program and each command.

#include "support/fxtrun.h"

#include <QTest>

using namespace glossmere;

// A Qt Test object: each private slot runs as a test case, and a slot ending in _data fills the
// rows that the slot of the same name reads with QFETCH, once per row.
class TestCliCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void helpGoesToStandardOutput_data();
    void helpGoesToStandardOutput();
    void versionIsTheProjects();
    void optionsBeforeTheCommandAreItsOwn_data();
    void optionsBeforeTheCommandAreItsOwn();
    void usageErrorsExitWithTwo_data();
    void usageErrorsExitWithTwo();
    void usageErrorTouchesNoFile();
};

// Each row pairs the arguments with the first line of the usage they must print; only that line is
// compared, so the rest of the help text can change freely.
void TestCliCommandLine::helpGoesToStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("usage");
    QTest::newRow("program") << QStringList{"--help"}
                             << QByteArray("Usage: fxt COMMAND [options] [arguments]\n");
    QTest::newRow("program, short")
        << QStringList{"-h"} << QByteArray("Usage: fxt COMMAND [options] [arguments]\n");
    QTest::newRow("check") << QStringList{"check", "--help"}
                           << QByteArray("Usage: fxt check [options] FILE...\n");
    QTest::newRow("fmt") << QStringList{"fmt", "-h"}
                         << QByteArray("Usage: fxt fmt [options] FILE...\n");
    QTest::newRow("diff") << QStringList{"diff", "--help"}
                          << QByteArray("Usage: fxt diff [options] OLD NEW\n");
    QTest::newRow("export") << QStringList{"export", "--help"}
                            << QByteArray("Usage: fxt export [options] FILE\n");
    QTest::newRow("import") << QStringList{"import", "--help"}
                            << QByteArray("Usage: fxt import [options] INPUT -o OUT.fxt\n");
    // diff needs OLD and NEW, yet with --help present only the usage is printed and no "Missing
    // NEW." error is raised: help is answered before the arguments are counted.
    QTest::newRow("help wins over missing arguments")
        << QStringList{"diff", "--help", "only-one"}
        << QByteArray("Usage: fxt diff [options] OLD NEW\n");
    // A help option before the command still gives the command's usage, and the file a.fxt, which
    // does not exist, is never opened.
    QTest::newRow("help before the command: the command's")
        << QStringList{"--help", "export", "a.fxt"}
        << QByteArray("Usage: fxt export [options] FILE\n");
    // "-hv" joins -h and -v in one word; the output starts with check's usage, not "fxt 0.1", so
    // help wins over the version even after a page option.
    QTest::newRow("help before the command, after a page and with the version")
        << QStringList{"--code-page", "1251", "-hv", "check"}
        << QByteArray("Usage: fxt check [options] FILE...\n");
}

// Help is a success: exit 0, nothing on standard error, and the text must also explain the exit
// status; QVERIFY2 prints the whole output when the prefix differs.
void TestCliCommandLine::helpGoesToStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, usage);
    Fixtures fixtures;
    const FxtRun run = fixtures.run(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY2(run.out.startsWith(usage), run.out.constData());
    QVERIFY(run.out.contains("Exit status:"));
}

void TestCliCommandLine::versionIsTheProjects()
{
    Fixtures fixtures;
    // Both spellings must print exactly one line and nothing else, so the whole output is
    // compared, not a prefix.
    for (const char *option : {"--version", "-v"}) {
        const FxtRun run = fixtures.run({QString::fromLatin1(option)});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("fxt 0.1\n"));
        QCOMPARE(run.err, QByteArray());
    }
}

void TestCliCommandLine::optionsBeforeTheCommandAreItsOwn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // The expected CSV export of ru.fxt read on page 1251: a header row, then one row in UTF-8,
    // each ended by CR LF.
    const QByteArray cyrillic = "key,text\r\n\xD0\x9C\xD0\x98\xD0\xA0,\xD0\xB4\xD0\xB0\r\n";
    QTest::newRow("the page, then the command")
        << QStringList{"--code-page", "1251", "export", "ru.fxt"} << 0 << cyrillic << QByteArray();
    // check exits 1 here on a warning alone: dup.fxt repeats ru.fxt's key, and the second file's
    // line is the one reported.
    QTest::newRow("the page as one word, then the command")
        << QStringList{"--code-page=1251", "check", "ru.fxt", "dup.fxt"} << 1
        << QByteArray("ru.fxt: 1 entry, no problems\ndup.fxt: 1 entry, 0 errors, 1 warning\n"
                      "2 files in all: 2 entries, 0 errors, 1 warning\n")
        << QByteArray("dup.fxt:4: warning: the game already has the key "
                      "\"\xD0\x9C\xD0\x98\xD0\xA0\" from ru.fxt:4: it keeps that one and "
                      "ignores this line\n");
    // With the page given on both sides of the command, the later one (1251) is used, so the
    // output still matches the Cyrillic rows.
    QTest::newRow("the page after the command wins")
        << QStringList{"--code-page", "1252", "export", "--code-page", "1251", "ru.fxt"} << 0
        << cyrillic << QByteArray();
    // After "--" every word is an argument, so "-ru.fxt" is a file name and not an option; that is
    // why the test creates a file with that name.
    QTest::newRow("-- before the command ends the options")
        << QStringList{"--code-page", "1251", "--", "export", "-ru.fxt"} << 0 << cyrillic
        << QByteArray();
    // With -v before the command only the version is printed, with exit 0; the last check of the
    // slot shows fmt left ru.fxt untouched.
    QTest::newRow("the version before a command: the command does not run")
        << QStringList{"-v", "fmt", "ru.fxt"} << 0 << QByteArray("fxt 0.1\n") << QByteArray();
}

// As after the command: "fxt --code-page 1251 export F" is "fxt export
// --code-page 1251 F". The files' bytes are Cyrillic on page 1251 (МИР да,
// and МИР нет: the same key), and other letters on the system's.
void TestCliCommandLine::optionsBeforeTheCommandAreItsOwn()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    Fixtures fixtures;
    const QByteArray ru = savedHeader + "\xCC\xC8\xD0 \xE4\xE0\r\n"; // МИР да
    fixtures.add(QStringLiteral("ru.fxt"), ru);
    fixtures.add(QStringLiteral("-ru.fxt"), ru);
    fixtures.add(QStringLiteral("dup.fxt"), savedHeader + "\xCC\xC8\xD0 \xED\xE5\xF2\r\n");
    const FxtRun run = fixtures.run(arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, exitCode);
    // Every row ends by checking that ru.fxt keeps its bytes, so no command taken here may rewrite
    // it.
    QCOMPARE(fixtures.content(QStringLiteral("ru.fxt")), ru);
}

void TestCliCommandLine::usageErrorsExitWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("helpCommand");
    // An empty argument list is the "no command" case.
    QTest::newRow("no command") << QStringList{} << QByteArray("Missing command.")
                                << QByteArray("fxt --help");
    QTest::newRow("unknown command")
        << QStringList{"lint", "a.fxt"} << QByteArray("Unknown command \"lint\".")
        << QByteArray("fxt --help");
    QTest::newRow("unknown program option")
        << QStringList{"--verbose"} << QByteArray("Unknown option 'verbose'.")
        << QByteArray("fxt --help");
    // Once the command is known, the help named in the error is the command's own, not the
    // program's.
    QTest::newRow("check without a file")
        << QStringList{"check"} << QByteArray("Missing FILE.") << QByteArray("fxt check --help");
    QTest::newRow("unknown option of a command")
        << QStringList{"check", "--fix", "a.fxt"} << QByteArray("Unknown option 'fix'.")
        << QByteArray("fxt check --help");
    QTest::newRow("diff with one file")
        << QStringList{"diff", "a.fxt"} << QByteArray("Missing NEW.")
        << QByteArray("fxt diff --help");
    QTest::newRow("diff with three files")
        << QStringList{"diff", "a.fxt", "b.fxt", "c.fxt"}
        << QByteArray("Unexpected argument \"c.fxt\".") << QByteArray("fxt diff --help");
    // "-" names standard input; it may stand for only one side of the diff.
    QTest::newRow("diff of standard input twice")
        << QStringList{"diff", "-", "-"}
        << QByteArray("Only one of OLD and NEW can be standard input.")
        << QByteArray("fxt diff --help");
    QTest::newRow("export in an unknown format")
        << QStringList{"export", "--format", "xml", "a.fxt"}
        << QByteArray("Unknown format \"xml\": csv, tsv or json.")
        << QByteArray("fxt export --help");
    // An option at the end of the list with no value after it is a usage error, not an empty
    // value.
    QTest::newRow("format without its value")
        << QStringList{"export", "a.fxt", "--format"}
        << QByteArray("Missing value after '--format'.") << QByteArray("fxt export --help");
    QTest::newRow("import without -o")
        << QStringList{"import", "in.csv"} << QByteArray("Missing the output file: -o OUT.fxt.")
        << QByteArray("fxt import --help");
    // Before the command only the program's options are taken.
    QTest::newRow("a command's option before the command")
        << QStringList{"--format", "csv", "export", "a.fxt"}
        << QByteArray("Unknown option 'format'.") << QByteArray("fxt --help");
    QTest::newRow("the page before the command, without its value")
        << QStringList{"--code-page"} << QByteArray("Missing value after '--code-page'.")
        << QByteArray("fxt --help");
    // The word after --code-page is always taken as its value, even when it names a command, so
    // the error is about the page and points to the program's help.
    QTest::newRow("the command taken for the page")
        << QStringList{"--code-page", "check", "a.fxt"}
        << QByteArray("Unknown code page \"check\": 874, 1250, 1251, 1252, 1253, 1254, 1255, "
                      "1256, 1257 or 1258.")
        << QByteArray("fxt --help");
    QTest::newRow("a page and no command")
        << QStringList{"--code-page=1251"} << QByteArray("Missing command.")
        << QByteArray("fxt --help");
    QTest::newRow("a page and an unknown command")
        << QStringList{"--code-page", "1251", "lint", "a.fxt"}
        << QByteArray("Unknown command \"lint\".") << QByteArray("fxt --help");
    // A valid page before the command does not change which help is named: the command is known,
    // so its help is.
    QTest::newRow("a page before a command without its arguments")
        << QStringList{"--code-page", "1251", "check"} << QByteArray("Missing FILE.")
        << QByteArray("fxt check --help");
}

// A usage error is said on standard error with the help to look at, and
// nothing runs: the files named do not exist, yet no file error is shown.
void TestCliCommandLine::usageErrorsExitWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, helpCommand);
    Fixtures fixtures;
    const FxtRun run = fixtures.run(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // Standard error must be exactly two lines: "fxt: ", the message, then the help command to
    // try.
    QCOMPARE(run.err, "fxt: " + message + "\nTry \"" + helpCommand + "\" for more information.\n");
}

// Usage errors must not touch the disk: fmt with a misspelt option leaves a.fxt as it was, and
// import with a surplus argument creates no new.fxt.
void TestCliCommandLine::usageErrorTouchesNoFile()
{
    Fixtures fixtures;
    const QByteArray content = "A 1\nB 2\n";
    fixtures.add(QStringLiteral("a.fxt"), content);
    fixtures.add(QStringLiteral("in.csv"), "key,text\nA,1\n");
    QCOMPARE(fixtures.run({"fmt", "--chek", "a.fxt"}).exitCode, 2);
    QCOMPARE(fixtures.run({"import", "in.csv", "-o", "new.fxt", "extra"}).exitCode, 2);
    QCOMPARE(fixtures.content(QStringLiteral("a.fxt")), content);
    // The braced list is wrapped in parentheses because QCOMPARE is a macro, and the comma inside
    // the braces would otherwise split its arguments.
    QCOMPARE(fixtures.entries(), (QStringList{"a.fxt", "in.csv"}));
}

// QTEST_GUILESS_MAIN makes the main function without a GUI application; the .moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_cli_commandline.moc"
