// Saves that crash: fxt fmt killed (SIGKILL, by the fault shim) at chosen
// system calls of its save, on the rename path and in place, with files
// without a name and without. After each kill the file must be whole, old
// or new; or, for a save in place, fxt check must say that the save was
// interrupted, and fxt restore must put the old content back. A later save
// must leave nothing behind, neither beside the file nor in the cache.

#include "faults/faultshim.h"
#include "support/fxtrun.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <set>

using namespace glossmere;

namespace {

const QString fileName = QStringLiteral("mod.fxt");
const QString linkName = QStringLiteral("link.fxt");

// Several megabytes, so that the copy and the new content take several
// writes each; LF line ends and short keys: fxt check finds notes alone, and
// fmt rewrites every line.
QByteArray oldContent()
{
    QByteArray content;
    for (int i = 0; i < 90000; ++i)
        content += "K" + QByteArray::number(i).rightJustified(5, '0') + " the text of entry " +
                   QByteArray::number(i) + "\n";
    return content;
}

struct Run
{
    bool killed = false;
    int exitCode = -1;
    QByteArray err;
};

class CrashFixture
{
public:
    CrashFixture(bool inPlace, bool unnamedFiles) : m_inPlace(inPlace), m_unnamed(unnamedFiles) {}

    bool setUp(const QByteArray &content)
    {
        if (!m_dir.isValid() || !m_cache.isValid() || !writeFile(path(), content))
            return false;
        return !m_inPlace || ::link(QFile::encodeName(path()).constData(),
                                    QFile::encodeName(m_dir.filePath(linkName)).constData()) == 0;
    }
    QString path() const { return m_dir.filePath(fileName); }
    QByteArray content() const { return readFile(path()); }
    QByteArray linkContent() const { return readFile(m_dir.filePath(linkName)); }
    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList expectedEntries() const
    {
        return m_inPlace ? QStringList{linkName, fileName} : QStringList{fileName};
    }
    QStringList cacheFiles() const
    {
        QStringList files;
        QDirIterator it(m_cache.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files += it.next();
        return files;
    }

    // fxt with arguments, through the shim with the given variables set.
    Run fxt(const QStringList &arguments, const QMap<QString, QString> &shim = {}) const
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache.path());
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GLOSSMERE_FAULT_SHIM));
        if (!m_unnamed)
            environment.insert(QString::fromLatin1(FaultShim::refuseUnnamedFiles),
                               QStringLiteral("1"));
        for (auto it = shim.cbegin(); it != shim.cend(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(GLOSSMERE_FXT_BINARY), arguments);
        Run run;
        if (!process.waitForFinished(60000))
            return run;
        run.killed = process.exitStatus() == QProcess::CrashExit;
        run.exitCode = process.exitCode();
        run.err = process.readAllStandardError();
        return run;
    }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_cache;
    bool m_inPlace;
    bool m_unnamed;
};

// The calls where a kill may land: a few of each kind the save makes, its
// first and last among them.
QStringList killPoints(const QMap<QString, int> &counts)
{
    QStringList points;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int n = it.value();
        std::set<int> chosen;
        if (n <= 6) {
            for (int i = 1; i <= n; ++i)
                chosen.insert(i);
        } else {
            for (int i : {1, 2, n / 3, n / 2, 2 * n / 3, n - 1, n})
                chosen.insert(std::max(1, i));
        }
        for (int i : chosen)
            points += QStringLiteral("%1:%2").arg(it.key()).arg(i);
    }
    return points;
}

} // namespace

class TestCliSaveCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedSaveLeavesTheFileWholeOrSaysSo_data();
    void killedSaveLeavesTheFileWholeOrSaysSo();
};

void TestCliSaveCrash::killedSaveLeavesTheFileWholeOrSaysSo_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("renamed over the file") << false << true;
    QTest::newRow("renamed over the file, no files without a name") << false << false;
    QTest::newRow("in place (a second link)") << true << true;
    QTest::newRow("in place, no files without a name") << true << false;
}

void TestCliSaveCrash::killedSaveLeavesTheFileWholeOrSaysSo()
{
    QFETCH(bool, inPlace);
    QFETCH(bool, unnamedFiles);
    const QByteArray old = oldContent();

    // One save unharmed: the new content, and how many calls of each kind
    // it takes.
    QByteArray saved;
    QMap<QString, int> counts;
    {
        CrashFixture fixture(inPlace, unnamedFiles);
        QVERIFY(fixture.setUp(old));
        QTemporaryDir countFolder;
        const QString countFile = countFolder.filePath(QStringLiteral("counts"));
        const Run run = fixture.fxt({QStringLiteral("fmt"), fileName},
                                    {{QString::fromLatin1(FaultShim::countCallsTo), countFile}});
        QCOMPARE(run.exitCode, 0);
        saved = fixture.content();
        QVERIFY(saved != old);
        for (const QByteArray &line : readFile(countFile).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2 && words[1].toInt() > 0)
                counts.insert(QString::fromLatin1(words[0]), words[1].toInt());
        }
        QVERIFY2(counts.value(QStringLiteral("write")) >= 4, "the save makes too few writes");
        QVERIFY(counts.value(QStringLiteral("fdatasync")) > 0);
    }

    int interrupted = 0;
    int whole = 0;
    for (const QString &point : killPoints(counts)) {
        const QByteArray where = point.toLatin1();
        CrashFixture fixture(inPlace, unnamedFiles);
        QVERIFY(fixture.setUp(old));
        const Run killed = fixture.fxt({QStringLiteral("fmt"), fileName},
                                       {{QString::fromLatin1(FaultShim::killAt), point}});
        QVERIFY2(killed.killed, where.constData()); // the kill really came

        const QByteArray now = fixture.content();
        const Run check = fixture.fxt({QStringLiteral("check"), fileName});
        // All of the new content written, but not yet known to be on the
        // disk, is a save that did not end: said so, or whole.
        if (now == old || (now == saved && check.exitCode != 3)) {
            ++whole;
            QVERIFY2(check.exitCode == 0, (where + ": " + check.err.left(300)).constData());
        } else {
            ++interrupted;
            QVERIFY2(inPlace,
                     (where + ": a renamed save left a file neither old nor new").constData());
            QVERIFY2(check.exitCode == 3, (where + ": " + check.err.left(300)).constData());
            QVERIFY2(check.err.startsWith("fxt: A save of \"" + QFile::encodeName(fixture.path()) +
                                          "\" was interrupted; its content before that save is "
                                          "kept in \""),
                     (where + ": " + check.err.left(300)).constData());
            const Run restore = fixture.fxt({QStringLiteral("restore"), fileName});
            QVERIFY2(restore.exitCode == 0, (where + ": " + restore.err).constData());
            QVERIFY2(fixture.content() == old, where.constData());
            QVERIFY2(fixture.linkContent() == old, where.constData());
        }
        if (inPlace)
            QVERIFY2(fixture.linkContent() == fixture.content(), where.constData());
        // Whatever the crash left, the next save takes away.
        const Run again = fixture.fxt({QStringLiteral("fmt"), fileName});
        QVERIFY2(again.exitCode == 0, (where + ": " + again.err).constData());
        QVERIFY2(fixture.content() == saved, where.constData());
        QVERIFY2(fixture.entries() == fixture.expectedEntries(),
                 (where + ": " + fixture.entries().join(QLatin1Char(' ')).toUtf8()).constData());
        QVERIFY2(fixture.cacheFiles().isEmpty(), where.constData());
    }
    qInfo("%d kills: %d left the file whole, %d were reported and put back", whole + interrupted,
          whole, interrupted);
    // A save in place has writes that go over the file: some kills land
    // between them.
    if (inPlace)
        QVERIFY(interrupted > 0);
}

QTEST_GUILESS_MAIN(TestCliSaveCrash)
#include "tst_cli_savecrash.moc"
