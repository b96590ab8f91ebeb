// fxt fmt: files rewritten as the editor's Save writes them, through its
// safe save; --check; files the editor cannot read whole left alone. The
// document core saves the same files to hold fxt to it.

#include "support/fxtrun.h"
#include "systemtexts.h"
#ifdef GLOSSMERE_FAULT_SHIM
#include "faults/faultshim.h"
#endif

#include "documenterror.h"
#include "entrytable.h"
#include "fxtreader.h"
#include "fxtwriter.h"
#include "savelock.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using namespace glossmere;

namespace {

// What the editor saves for content, or "<not read whole>".
QByteArray savedByTheEditor(const QByteArray &content, const QString &folder)
{
    // A DocumentError from the reader means the editor would refuse this content, so the marker
    // string is returned instead of saved bytes; agreesWithTheEditorsSave compares against that
    // exact marker.
    EntryTable table;
    try {
        FxtReader::load(content, table, QStringLiteral("memory"));
    } catch (const DocumentError &) {
        return "<not read whole>";
    }
    // The table is saved by FxtWriter to a real file in the fixture folder, read back, then
    // removed, so callers that later check fixtures.entries() see only their own files.
    const QString path = QDir(folder).filePath(QStringLiteral("saved-by-the-editor.fxt"));
    FxtWriter::write(table, path);
    const QByteArray saved = readFile(path);
    QFile::remove(path);
    return saved;
}

// Yields 0 when stat fails. Tests compare it before and after a run to tell a file rewritten in
// place or left alone from one replaced by a new file.
ino_t inodeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

// Each slot runs the fxt binary on files in a fresh Fixtures folder, then checks its standard
// output, standard error, exit code and the bytes left on disk.
class TestCliFmt : public QObject
{
    Q_OBJECT

private slots:
    void rewritesAsTheEditorSaves_data();
    void rewritesAsTheEditorSaves();
    void agreesWithTheEditorsSave_data();
    void agreesWithTheEditorsSave();
    void formattedFileIsLeftAlone();
    void checkNamesTheFirstChangedLine_data();
    void checkNamesTheFirstChangedLine();
    void checkListsOnlyTheFilesThatWouldChange();
    void fileNotReadWholeIsLeftAlone_data();
    void fileNotReadWholeIsLeftAlone();
    void standardInputGoesToStandardOutput();
    void goesOnAfterAFileThatCannotBeRead();
    void aFailedSaveSaysWhatTheSystemSaid();
    void anotherProgramsChangeIsNotReplaced_data();
    void anotherProgramsChangeIsNotReplaced();
};

void TestCliFmt::rewritesAsTheEditorSaves_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("saved");
    // Every expected save starts with savedHeader and ends each line with CR LF.
    const QByteArray h = savedHeader;
    QTest::newRow("LF breaks") << QByteArray("A 1\nB 2\n") << h + "A 1\r\nB 2\r\n";
    // A lone CR and an LF CR pair each end one line, giving three entries, and the last line gains
    // a CR LF it lacked.
    QTest::newRow("CR and LF CR breaks, no last break")
        << QByteArray("A 1\rB 2\n\rC 3") << h + "A 1\r\nB 2\r\nC 3\r\n";
    // Lines starting with # or ;, and empty or blank-only lines, are not entries and vanish from
    // the save.
    QTest::newRow("comments, empty lines, another header")
        << QByteArray("# mine\r\n\r\nA 1\r\n; note\r\n  \r\nB 2\r\n") << h + "A 1\r\nB 2\r\n";
    QTest::newRow("blanks at the ends of lines")
        << QByteArray(" \tA  one \t\r\n") << h + "A  one\r\n";
    // A key with no text is still written with one blank after it, so "K" saves as "K ".
    QTest::newRow("empty texts keep one blank")
        << QByteArray("K\r\nL \r\nM \t \r\n") << h + "K \r\nL \r\nM \r\n";
    // The expected bytes show the key ending at the equals sign: "D=" becomes key D with empty
    // text, saved as "D =".
    QTest::newRow("key cut at equals") << QByteArray("A=B C\r\nD=\r\n") << h + "A B=C\r\nD =\r\n";
    // A line starting with = has an empty key and is dropped whole.
    QTest::newRow("entry without a key is dropped")
        << QByteArray("=X y\r\nB 2\r\n") << h + "B 2\r\n";
    QTest::newRow("8-bit bytes stay") << QByteArray("K\xC9 \x80\x81\x8D\x8F\x90\x9D\xFF\n")
                                      << h + "K\xC9 \x80\x81\x8D\x8F\x90\x9D\xFF\r\n";
    QTest::newRow("tab inside a key stays") << QByteArray("K\tX y\n") << h + "K\tX y\r\n";
    QTest::newRow("byte-order mark stays in the first key") << QByteArray("\xEF\xBB\xBF"
                                                                          "A 1\n")
                                                            << h + "\xEF\xBB\xBF"
                                                                   "A 1\r\n";
    // Even empty input saves as the header alone.
    QTest::newRow("empty file gets the header") << QByteArray() << h;
}

void TestCliFmt::rewritesAsTheEditorSaves()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, saved);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    // One formatted file prints "rewritten" on standard output and nothing on standard error.
    const FxtRun run = fixtures.run({"fmt", "t.fxt"});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.out, QByteArray("t.fxt: rewritten\n"));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), saved);
    // The same input saved by the document core must give the same bytes, so fxt and the editor
    // cannot drift apart.
    QCOMPARE(savedByTheEditor(content, fixtures.path()), saved);
    QCOMPARE(fixtures.entries(), QStringList{"t.fxt"}); // no temporary file left
}

void TestCliFmt::agreesWithTheEditorsSave_data()
{
    // addReaderCorpusRows fills the path column; an empty path makes the test skip.
    addReaderCorpusRows();
}

// On the reader's edge cases: what fmt leaves is what the editor saves, and
// a file the editor cannot read whole stays as it was.
void TestCliFmt::agreesWithTheEditorsSave()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the reader's fuzz corpus is missing");
    const QByteArray content = readFile(path);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    const QByteArray saved = savedByTheEditor(content, fixtures.path());
    const FxtRun run = fixtures.run({"fmt", "t.fxt"});
    // Refused content must make fmt exit 1 without touching the file.
    if (saved == "<not read whole>") {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), content);
    } else {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), saved);
    }
}

// Neither the file nor its time changes: it is not written again.
void TestCliFmt::formattedFileIsLeftAlone()
{
    Fixtures fixtures;
    const QByteArray content = savedHeader + "A 1\r\nEMPTY \r\n";
    const QString path = fixtures.add(QStringLiteral("t.fxt"), content);
    // The time is set three days back, so any write, even one with identical bytes, would leave a
    // newer modification time.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The QFile closes at the end of this scope, before fxt runs.
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The inode catches a file put in place by rename, which could keep bytes and time but would
    // have a new inode.
    const ino_t inode = inodeOf(path);
    // Both plain fmt and --check must report the file as already formatted and exit 0.
    for (const QStringList &arguments :
         {QStringList{"fmt", "t.fxt"}, QStringList{"fmt", "--check", "t.fxt"}}) {
        const FxtRun run = fixtures.run(arguments);
        QCOMPARE(run.out, QByteArray("t.fxt: already formatted\n"));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
    }
    QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), content);
    // Both sides are cut to whole seconds, so sub-second precision kept by the file system does
    // not matter.
    QCOMPARE(QFileInfo(path).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    QCOMPARE(inodeOf(path), inode);
}

void TestCliFmt::checkNamesTheFirstChangedLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    const QByteArray h = savedHeader;
    QTest::newRow("no header") << QByteArray("A 1\r\n") << 1;
    // The header itself differs from the saved form in its first line when its breaks are LF.
    QTest::newRow("header lines with LF") << QByteArray(h).replace("\r\n", "\n") << 1;
    QTest::newRow("an LF break") << h + "A 1\r\nB 2\nC 3\r\n" << 5;
    QTest::newRow("a comment") << h + "A 1\r\n# note\r\nB 2\r\n" << 5;
    QTest::newRow("trailing blanks") << h + "A 1\r\nB 2\r\nC 3 \r\n" << 6;
    QTest::newRow("no last break") << h + "A 1\r\nB 2" << 5;
    QTest::newRow("an empty line at the end") << h + "A 1\r\n\r\n" << 5;
    QTest::newRow("an entry without a key at the end") << h + "A 1\r\n=X y\r\n" << 5;
    // The key is the file's own bytes, its text not: "B=C" is made of them.
    QTest::newRow("a key cut at equals") << h + "K 1\r\nA=B C\r\nD 4\r\n" << 5;
}

void TestCliFmt::checkNamesTheFirstChangedLine()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    const FxtRun run = fixtures.run({"fmt", "--check", "t.fxt"});
    // The warning goes to standard error as file:line, nothing goes to standard output, the exit
    // code is 1 and the file stays unchanged.
    QCOMPARE(run.err, "t.fxt:" + QByteArray::number(line) +
                          ": warning: not formatted: the next save changes this line first\n");
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), content);
    QCOMPARE(fixtures.entries(), QStringList{"t.fxt"});
}

// Formatted files are listed on standard output, the one that would change on standard error, and
// that one file alone sets exit code 1.
void TestCliFmt::checkListsOnlyTheFilesThatWouldChange()
{
    Fixtures fixtures;
    const QByteArray formatted = savedHeader + "A 1\r\n";
    fixtures.add(QStringLiteral("a.fxt"), formatted);
    fixtures.add(QStringLiteral("b.fxt"), "B 1\n");
    fixtures.add(QStringLiteral("c.fxt"), formatted);
    const FxtRun run = fixtures.run({"fmt", "--check", "a.fxt", "b.fxt", "c.fxt"});
    QCOMPARE(run.out, QByteArray("a.fxt: already formatted\nc.fxt: already formatted\n"));
    QCOMPARE(
        run.err,
        QByteArray("b.fxt:1: warning: not formatted: the next save changes this line first\n"));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(fixtures.content(QStringLiteral("b.fxt")), QByteArray("B 1\n"));
}

void TestCliFmt::fileNotReadWholeIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("finding");
    QTest::newRow("duplicate key")
        << QByteArray("A 1\nB 2\nb 3\n")
        << QByteArray("t.fxt:3: error: the key \"b\" is already used on line 2 (keys are "
                      "unique ignoring case)\n");
    // The explicit length of 9 keeps the NUL and what follows; without it the literal would stop
    // at the NUL.
    QTest::newRow("NUL byte")
        << QByteArray("A 1\nB\0 2\n", 9)
        << QByteArray("t.fxt:2: error: a NUL byte: the editor reads nothing after it\n");
    QTest::newRow("binary")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
        << QByteArray("t.fxt:3: error: a NUL byte: the editor reads nothing after it\n");
}

void TestCliFmt::fileNotReadWholeIsLeftAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, finding);
    Fixtures fixtures;
    fixtures.add(QStringLiteral("t.fxt"), content);
    for (const QStringList &arguments :
         {QStringList{"fmt", "t.fxt"}, QStringList{"fmt", "--check", "t.fxt"}}) {
        const FxtRun run = fixtures.run(arguments);
        // The reader's finding comes first, then the line saying fmt left the file alone; both
        // modes exit 1 and write nothing.
        QCOMPARE(run.err, finding + "t.fxt: left alone: the editor cannot read it whole\n");
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), content);
        QCOMPARE(fixtures.entries(), QStringList{"t.fxt"});
    }
}

void TestCliFmt::standardInputGoesToStandardOutput()
{
    Fixtures fixtures;
    // "-" reads standard input and writes the saved form to standard output instead of any file.
    FxtRun run = fixtures.run({"fmt", "-"}, "A 1\nB 2\n");
    QCOMPARE(run.out, savedHeader + "A 1\r\nB 2\r\n");
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);

    run = fixtures.run({"fmt", "--check", "-"}, savedHeader + "A 1\n");
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(
        run.err,
        QByteArray("<stdin>:4: warning: not formatted: the next save changes this line first\n"));
    QCOMPARE(run.exitCode, 1);

    // A duplicate key on standard input prints nothing on standard output, exits 1 and creates no
    // file in the folder.
    run = fixtures.run({"fmt", "-"}, "A 1\na 2\n");
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(fixtures.entries(), QStringList{});
}

void TestCliFmt::goesOnAfterAFileThatCannotBeRead()
{
    Fixtures fixtures;
    QVERIFY(QDir(fixtures.path()).mkdir(QStringLiteral("folder")));
    fixtures.add(QStringLiteral("t.fxt"), "A 1\n");
    // A missing file and a folder are each reported with the native path and the system's own
    // text, and fmt still goes on to t.fxt.
    const FxtRun run = fixtures.run({"fmt", "missing.fxt", "folder", "t.fxt"});
    QCOMPARE(
        run.err,
        "fxt: Cannot open file \"" +
            QDir::toNativeSeparators(fixtures.filePath(QStringLiteral("missing.fxt"))).toUtf8() +
            "\". " + SystemTexts::fileNotFound().toUtf8() +
            "\n"
            "fxt: Cannot open file \"" +
            QDir::toNativeSeparators(fixtures.filePath(QStringLiteral("folder"))).toUtf8() +
            "\". " + SystemTexts::cRuntime(EISDIR).toUtf8() + "\n");
    QCOMPARE(run.out, QByteArray("t.fxt: rewritten\n"));
    // Exit code 2 from the unreadable arguments wins over the successful rewrite.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(fixtures.content(QStringLiteral("t.fxt")), savedHeader + "A 1\r\n");
    // No missing.fxt is created and no temporary file is left.
    QCOMPARE(fixtures.entries(), (QStringList{"folder", "t.fxt"}));
}

// The editor's message has no room for the system's reason; fxt adds it.
void TestCliFmt::aFailedSaveSaysWhatTheSystemSaid()
{
#ifndef GLOSSMERE_FAULT_SHIM
    QSKIP("the fault shim is built on Linux only");
#else
    Fixtures fixtures;
    const QByteArray old = "A 1\n";
    fixtures.add(QStringLiteral("mod.fxt"), old);
    // The shim is preloaded only around this one run and removed right after, so later tests run
    // without it.
    qputenv("LD_PRELOAD", GLOSSMERE_FAULT_SHIM);
    qputenv(FaultShim::failFdatasync, "1");
    const FxtRun run = fixtures.run({QStringLiteral("fmt"), QStringLiteral("mod.fxt")});
    qunsetenv(FaultShim::failFdatasync);
    qunsetenv("LD_PRELOAD");
    QCOMPARE(run.exitCode, 2);
    // With the shim making fdatasync fail, the message must carry strerror(EIO), and the old
    // content must survive the failed save.
    QCOMPARE(run.err, QByteArray("fxt: Stream write error: ") + std::strerror(EIO) + "\n");
    QCOMPARE(fixtures.content(QStringLiteral("mod.fxt")), old);
#endif
}

// Whether a process waits for the lock of the file at path: Linux lists the
// waiters of a flock() in /proc/locks ("->"). Elsewhere (Windows' lock is a
// mutex, which Wine does not list there) a second is taken to be enough.
bool waitsForTheLock(const QString &path)
{
    QFile locks(QStringLiteral("/proc/locks"));
#ifdef Q_OS_LINUX
    // On Linux only a failed open reaches the fallback wait; elsewhere the if is compiled out and
    // the block always runs.
    if (!locks.open(QIODevice::ReadOnly))
#endif
    {
        QTest::qWait(1000);
        return true;
    }
    // A failed stat returns false, so the caller keeps polling until fxt exits or the time runs
    // out.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    // /proc/locks gives each lock's file as major:minor:inode, so the inode is matched with a
    // leading colon and trailing blank, e.g. ":1234 ", which keeps 1234 from matching 11234.
    const QByteArray inode = ':' + QByteArray::number(quint64(status.st_ino)) + ' ';
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // Lines holding "->" list processes blocked waiting on a lock.
        if (line.contains("->") && line.contains(inode))
            return true;
    }
    return false;
}

void TestCliFmt::anotherProgramsChangeIsNotReplaced_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("refusal");
    // A line appended while fxt fmt ran on a large file was gone.
    QTest::newRow("fmt")
        << QStringList{"fmt", "t.fxt"} << "t.fxt"
        << QByteArray(
               "t.fxt: changed by another program while it was formatted; nothing written\n");
    // Import writes its output to t.fxt and must refuse the same way when another program changes
    // it.
    QTest::newRow("import over a file")
        << QStringList{"import", "in.csv", "-o", "t.fxt"} << "t.fxt"
        << QByteArray("t.fxt: changed by another program while the import ran; "
                      "nothing written\n");
}

// Another save holds the file's lock (the test does) while fxt waits to put
// its new file in place; what that save leaves must stay.
void TestCliFmt::anotherProgramsChangeIsNotReplaced()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QByteArray, refusal);
    Fixtures fixtures;
    // The content is unformatted, so fmt would rewrite it.
    const QString path = fixtures.add(file, "A 1\nB 2\n");
    fixtures.add(QStringLiteral("in.csv"), "key,text\r\nNEW,1\r\n");
    // Taking the save lock first makes fxt block before it puts its new file in place.
    SaveLock other;
    QVERIFY(other.lock(path));
    QProcess fxt;
    fxt.setWorkingDirectory(fixtures.path());
    fxt.start(QStringLiteral(GLOSSMERE_FXT_BINARY), arguments);
    QVERIFY(fxt.waitForStarted());
    QElapsedTimer waiting;
    waiting.start();
    // Polls every 10 ms and fails if fxt exits early, showing its standard error, or if 30 seconds
    // pass without it waiting.
    while (!waitsForTheLock(path)) {
        QVERIFY2(fxt.state() == QProcess::Running, fxt.readAllStandardError().constData());
        QVERIFY2(waiting.elapsed() < 30000, "fxt never waited for the lock");
        QTest::qWait(10);
    }
    // The expected result is the original bytes plus the appended line, still unformatted.
    const QByteArray changed = "A 1\nB 2\nZZZ x\r\n";
    {
        QFile appending(path);
        QVERIFY(appending.open(QIODevice::Append));
        // The line is appended while the lock is still held, standing for what another save
        // leaves; the file closes before the unlock.
        QVERIFY(appending.write("ZZZ x\r\n") > 0);
    }
    // Releasing the lock lets fxt go on; it must then see the change, write nothing, print the
    // refusal and exit 1.
    other.unlock();
    QVERIFY(fxt.waitForFinished(30000));
    QCOMPARE(fxt.readAllStandardError(), refusal);
    QCOMPARE(fxt.exitCode(), 1);
    QCOMPARE(fixtures.content(file), changed);
}

QTEST_GUILESS_MAIN(TestCliFmt)
#include "tst_cli_fmt.moc"
