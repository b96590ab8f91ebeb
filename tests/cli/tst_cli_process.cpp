// What fxt is started with, as a shell starts it: a limit on the size of
// the files it writes, standard streams closed, file names that are not
// UTF-8. None of them may kill it silently, make it read or write another
// file, or lose a file it was to rewrite.

#include "support/fxtrun.h"

#include <QFile>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace glossmere;

namespace {

// Files by the bytes of their names, which QFile cannot hold when they are
// not UTF-8.
QByteArray rawPath(const Fixtures &fixtures, const QByteArray &name)
{
    return QFile::encodeName(fixtures.path()) + '/' + name;
}

bool writeRawFile(const Fixtures &fixtures, const QByteArray &name, const QByteArray &content)
{
    const int fd = ::open(rawPath(fixtures, name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, content.constData(), std::size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

QByteArray readRawFile(const Fixtures &fixtures, const QByteArray &name)
{
    const int fd = ::open(rawPath(fixtures, name).constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    QByteArray content;
    char block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
        content.append(block, qsizetype(n));
    ::close(fd);
    return content;
}

QList<QByteArray> rawEntries(const Fixtures &fixtures)
{
    QList<QByteArray> names;
    DIR *folder = ::opendir(QFile::encodeName(fixtures.path()).constData());
    if (!folder)
        return {"<no folder>"};
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// QTemporaryDir cannot remove what QFile cannot name.
struct RawFilesRemover
{
    const Fixtures &fixtures;
    ~RawFilesRemover()
    {
        for (const QByteArray &name : rawEntries(fixtures))
            ::unlink(rawPath(fixtures, name).constData());
    }
};

// Entries of more than 512 bytes, as FXT lines or as CSV rows.
QByteArray manyEntries(char separator)
{
    QByteArray content = separator == ',' ? "key,text\n" : "";
    for (int i = 0; i < 100; ++i)
        content += "K" + QByteArray::number(i) + separator + "text " + QByteArray::number(i) + '\n';
    return content;
}

QByteArray refusedName(const char *shown)
{
    return QByteArray("fxt: the file name \"") + shown +
           "\" is not valid UTF-8 and cannot be used as it is\n";
}

} // namespace

class TestCliProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writePastAFileSizeLimitIsAnError_data();
    void writePastAFileSizeLimitIsAnError();
    void closedStandardStreams_data();
    void closedStandardStreams();
    void fileNamesThatAreNotUtf8_data();
    void fileNamesThatAreNotUtf8();
};

void TestCliProcess::init()
{
    if (!hasPosixShell())
        QSKIP("these runs need a POSIX shell to start fxt");
}

void TestCliProcess::writePastAFileSizeLimitIsAnError_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("redirections");
    QTest::addColumn<QByteArray>("err");
    const QByteArray tooLarge = std::strerror(EFBIG);
    QTest::newRow("fmt") << QList<QByteArray>{"fmt", "big.fxt"} << QByteArray()
                         << "fxt: Stream write error: " + tooLarge + '\n';
    QTest::newRow("import") << QList<QByteArray>{"import", "big.csv", "-o", "new.fxt"}
                            << QByteArray() << "fxt: Stream write error: " + tooLarge + '\n';
    QTest::newRow("export to a file")
        << QList<QByteArray>{"export", "big.fxt"} << QByteArray("> out.csv")
        << "fxt: Cannot write to standard output. " + tooLarge + '\n';
}

// A limit of 512 bytes (ulimit -f counts blocks of 512): the signal it
// raises would end fxt without a word and exit code; the write fails with
// the system's reason instead, and the files are as they were.
void TestCliProcess::writePastAFileSizeLimitIsAnError()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, redirections);
    QFETCH(QByteArray, err);
    Fixtures fixtures;
    const QByteArray fxt = manyEntries(' ');
    const QByteArray csv = manyEntries(',');
    fixtures.add(QStringLiteral("big.fxt"), fxt);
    fixtures.add(QStringLiteral("big.csv"), csv);
    const FxtRun run = runFxtInShell(fixtures.path(), "ulimit -f 1", arguments, redirections);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(fixtures.content(QStringLiteral("big.fxt")), fxt);
    QCOMPARE(fixtures.content(QStringLiteral("big.csv")), csv);
    QStringList expected{"big.csv", "big.fxt"};
    if (!redirections.isEmpty())
        expected.append(QStringLiteral("out.csv"));
    QCOMPARE(fixtures.entries(), expected); // no file left half written
}

void TestCliProcess::closedStandardStreams_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("redirections");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("standard input, read as empty")
        << QList<QByteArray>{"check", "-"} << QByteArray("<&-") << 0
        << QByteArray("<stdin>: 0 entries, no problems, 1 note\n")
        << QByteArray("<stdin>:1: note: the file does not start with the Glossmere header: "
                      "the next save writes it\n")
        << false;
    QTest::newRow("standard output") << QList<QByteArray>{"fmt", "t.fxt"} << QByteArray(">&-") << 0
                                     << QByteArray() << QByteArray() << true;
    QTest::newRow("all three") << QList<QByteArray>{"fmt", "t.fxt"} << QByteArray("<&- >&- 2>&-")
                               << 0 << QByteArray() << QByteArray() << true;
}

// A stream fxt was started without would be the number the next
// descriptor opened takes (Qt's own, a file being saved): what was meant
// for the stream would go there. It reads empty and swallows what is
// written instead.
void TestCliProcess::closedStandardStreams()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, redirections);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(bool, rewritten);
    Fixtures fixtures;
    const QByteArray content = "A 1\n";
    fixtures.add(QStringLiteral("t.fxt"), content);
    const FxtRun run = runFxtInShell(fixtures.path(), {}, arguments, redirections);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(fixtures.content(QStringLiteral("t.fxt")),
             rewritten ? savedHeader + "A 1\r\n" : content);
    QCOMPARE(fixtures.entries(), QStringList{"t.fxt"});
}

void TestCliProcess::fileNamesThatAreNotUtf8_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("rewritten");
    QTest::newRow("fmt, beside the file Qt would make of the name")
        << QList<QByteArray>{"fmt", "x\xFF.fxt"} << 2 << QByteArray() << refusedName("x\\xFF.fxt")
        << QByteArray();
    QTest::newRow("check of a Latin-1 name")
        << QList<QByteArray>{"check", "caf\xE9.fxt"} << 2 << QByteArray()
        << refusedName("caf\\xE9.fxt") << QByteArray();
    QTest::newRow("diff") << QList<QByteArray>{"diff", "t.fxt", "caf\xE9.fxt"} << 2 << QByteArray()
                          << refusedName("caf\\xE9.fxt") << QByteArray();
    QTest::newRow("export") << QList<QByteArray>{"export", "x\xFF.fxt"} << 2 << QByteArray()
                            << refusedName("x\\xFF.fxt") << QByteArray();
    QTest::newRow("import to such a name")
        << QList<QByteArray>{"import", "in.csv", "-o", "new\xE9.fxt"} << 2 << QByteArray()
        << refusedName("new\\xE9.fxt") << QByteArray();
    QTest::newRow("UTF-8 up to a byte that is not")
        << QList<QByteArray>{"check", "caf\xC3\xA9\xFF.fxt"} << 2 << QByteArray()
        << refusedName("caf\xC3\xA9\\xFF.fxt") << QByteArray();
    QTest::newRow("the other files are still formatted")
        << QList<QByteArray>{"fmt", "x\xFF.fxt", "t.fxt"} << 2 << QByteArray("t.fxt: rewritten\n")
        << refusedName("x\\xFF.fxt") << QByteArray("t.fxt");
    QTest::newRow("a UTF-8 name is used as it is")
        << QList<QByteArray>{"fmt", "caf\xC3\xA9.fxt"} << 0
        << QByteArray("caf\xC3\xA9.fxt: rewritten\n") << QByteArray()
        << QByteArray("caf\xC3\xA9.fxt");
}

// A name that is not UTF-8 cannot be held by the paths fxt opens: it would
// name another file, or none. It is refused as it is, and no other file is
// read or written in its place.
void TestCliProcess::fileNamesThatAreNotUtf8()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, rewritten);
    Fixtures fixtures;
    const RawFilesRemover remover{fixtures};
    const QList<QByteArray> files{"caf\xC3\xA9.fxt",   "caf\xE9.fxt", "in.csv", "t.fxt",
                                  "x\xEF\xBF\xBD.fxt", "x\xFF.fxt"}; // in the folder's order
    for (const QByteArray &name : files)
        QVERIFY(writeRawFile(fixtures, name, name.endsWith(".csv") ? "key,text\nA,1\n" : "A 1\n"));
    const FxtRun run = runFxtInShell(fixtures.path(), {}, arguments);
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(rawEntries(fixtures), files);
    for (const QByteArray &name : files) {
        const QByteArray expected = name == rewritten       ? savedHeader + "A 1\r\n"
                                    : name.endsWith(".csv") ? QByteArray("key,text\nA,1\n")
                                                            : QByteArray("A 1\n");
        QCOMPARE(readRawFile(fixtures, name), expected);
    }
}

QTEST_GUILESS_MAIN(TestCliProcess)
#include "tst_cli_process.moc"
