#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The editor where memory runs out: a child process under an address-space
// limit (memorylimitdriver) opens a file of a million entries, or one with
// a text of 40 MB, then edits with little memory left. Whatever the limit,
// it reports and goes on; it never crashes, aborts or hangs, a failed step
// changes nothing, and one that goes through leaves the window its room.
class TestMemoryLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openAndEdit_data();
    void openAndEdit();
    void undoLongText_data();
    void undoLongText();

private:
    QTemporaryDir m_folder;
    QString m_file;
    QString m_longFile;
};

namespace {

// A font configuration that reads the system's fonts and their caches but
// writes any cache into the test's own folder. Without memory, fontconfig
// may take the system's caches for invalid and write new ones of the few
// fonts it could still scan, which every program after it would use.
QString fontConfigFile;

// Runs the driver to its end: its lines, or a failure when it hangs or
// does not end by itself with 0.
QStringList runDriver(const QStringList &arguments)
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontConfigFile);
    driver.setProcessEnvironment(environment);
    driver.start(QCoreApplication::applicationDirPath() + QStringLiteral("/memorylimitdriver"),
                 arguments);
    if (!driver.waitForStarted()) {
        QTest::qFail("the driver does not start", __FILE__, __LINE__);
        return {};
    }
    const bool ended = driver.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(driver.readAllStandardOutput());
    qInfo().noquote() << output;
    if (!ended) {
        driver.kill();
        driver.waitForFinished();
        QTest::qFail("the editor hangs", __FILE__, __LINE__);
        return {};
    }
    if (driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("ended by signal or code %1:\n%2")
                                    .arg(driver.exitCode())
                                    .arg(output)),
                     __FILE__, __LINE__);
        return {};
    }
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The end of every run: no failed step changed the table, none that went
// through took the window's room, every error was "Out of memory.", and
// the window still draws once the memory is back.
void verifyEditsEnded(const QStringList &lines)
{
    const QString output = lines.join(QLatin1Char('\n'));
    const QString edited = lines.filter(QStringLiteral("edited: ")).value(0);
    QVERIFY2(edited.contains(QStringLiteral(", 0 changed the table, 0 took the window's room")),
             qPrintable(output));
    if (edited.contains(QStringLiteral("last error")))
        QVERIFY2(edited.endsWith(QStringLiteral("last error: Out of memory.")), qPrintable(edited));
    QVERIFY2(lines.contains(QStringLiteral("drawn at the end: 1")), qPrintable(output));
}

} // namespace

void TestMemoryLimit::initTestCase()
{
    QVERIFY(m_folder.isValid());
    fontConfigFile = m_folder.filePath(QStringLiteral("fonts.conf"));
    QFile fontConfig(fontConfigFile);
    QVERIFY(fontConfig.open(QIODevice::WriteOnly));
    fontConfig.write(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n  <cachedir>" +
        m_folder.filePath(QStringLiteral("fontcache")).toHtmlEscaped().toUtf8() +
        "</cachedir>\n  <include "
        "ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n</fontconfig>\n");
    fontConfig.close();
    m_file = m_folder.filePath(QStringLiteral("million.fxt"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray content;
    content.reserve(48 << 20);
    for (int i = 0; i < 1000000; ++i)
        content +=
            "K" + QByteArray::number(i) + " The text of entry " + QByteArray::number(i) + "\r\n";
    QCOMPARE(file.write(content), content.size());

    // A text of 40 MB between two short entries.
    m_longFile = m_folder.filePath(QStringLiteral("long.fxt"));
    QFile longFile(m_longFile);
    QVERIFY(longFile.open(QIODevice::WriteOnly));
    QVERIFY(longFile.write("A0 first\r\nLONG ") > 0);
    const QByteArray piece = QByteArray("The long text. ").repeated(70000).first(1 << 20);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(longFile.write(piece), qint64(piece.size()));
    QVERIFY(longFile.write("\r\nZ9 last\r\n") > 0);
}

void TestMemoryLimit::openAndEdit_data()
{
    QTest::addColumn<int>("limitMb");
    QTest::addColumn<int>("freeMb");
    // From where the window itself barely starts (below some 90 MB the
    // toolkit's own first paint fails, before anything is opened), through
    // the limits where the file's content fits but the rows do not, to
    // where it opens and the edits run out. The memory left free after the
    // open: less than the window keeps for itself
    // (EntryGrid::headroomBytes), so that every step is refused, a little
    // more, and more.
    for (int limit : {120, 200, 230, 260, 300, 330, 338, 345, 360, 380, 420, 500, 600}) {
        for (int free : {40, 100, 160}) {
            QTest::addRow("limit %d MB, %d MB free", limit, free) << limit << free;
        }
    }
}

void TestMemoryLimit::openAndEdit()
{
    QFETCH(int, limitMb);
    QFETCH(int, freeMb);
    const QStringList lines =
        runDriver({QString::number(limitMb), m_file, QString::number(freeMb), QStringLiteral("5")});
    if (QTest::currentTestFailed())
        return;
    const QString output = lines.join(QLatin1Char('\n'));

    // The open: the whole file, or the report and an empty, untitled document.
    const QStringList openErrors = lines.filter(QStringLiteral("open error: "));
    const QString opened = lines.filter(QStringLiteral("opened: ")).value(0);
    if (openErrors.isEmpty()) {
        QVERIFY2(opened.startsWith(QStringLiteral("opened: 1000000 entries")), qPrintable(output));
    } else {
        QCOMPARE(openErrors.size(), 1);
        QVERIFY2(
            openErrors[0].startsWith(
                QStringLiteral("open error: Cannot open file \"%1\". Out of memory. ").arg(m_file)),
            qPrintable(openErrors[0]));
        QVERIFY2(opened.startsWith(QStringLiteral("opened: 0 entries")), qPrintable(output));
    }
    // It draws and takes keys; what is typed goes in, or, with little room
    // left (by the file, or by the window itself under the lowest limits),
    // is refused as such.
    const bool typed = lines.contains(QStringLiteral("usable: drawn 1, typed 1"));
    const bool refused = lines.contains(QStringLiteral("usable: drawn 1, typed 0")) &&
                         lines.contains(QStringLiteral("typing error: Out of memory."));
    QVERIFY2(typed || refused, qPrintable(output));
    QVERIFY2(lines.filter(QStringLiteral("changed by failed")).isEmpty(), qPrintable(output));
    verifyEditsEnded(lines);
}

void TestMemoryLimit::undoLongText_data()
{
    QTest::addColumn<QString>("deleted"); // "undo": while memory is plenty; "delete": once short
    QTest::addColumn<int>("freeMb");
    QTest::addColumn<int>("goesThrough"); // the first step where memory is short: 1 must, 0 must
                                          // not, -1 either
    // Deleted, the text is copied into the history (40 MB); undone, it is
    // stored anew, and the cell store grows to 64 MB for it. Less free than
    // the window's room takes neither; four hundred megabytes take either
    // with that room to spare; between, a step either goes through and
    // leaves that room, or fails.
    QTest::addRow("deleted before, 40 MB free") << "undo" << 40 << 0;
    QTest::addRow("deleted before, 100 MB free") << "undo" << 100 << -1;
    QTest::addRow("deleted before, 160 MB free") << "undo" << 160 << -1;
    QTest::addRow("deleted before, 400 MB free") << "undo" << 400 << 1;
    QTest::addRow("deleted with 40 MB free") << "delete" << 40 << 0;
    QTest::addRow("deleted with 60 MB free") << "delete" << 60 << -1;
    QTest::addRow("deleted with 100 MB free") << "delete" << 100 << -1;
    QTest::addRow("deleted with 400 MB free") << "delete" << 400 << 1;
}

// The deletion of a text of 40 MB, made, undone and redone where memory
// is short: each step goes through and leaves the window's room, or is
// refused as "Out of memory." with the table as it was.
void TestMemoryLimit::undoLongText()
{
    QFETCH(QString, deleted);
    QFETCH(int, freeMb);
    QFETCH(int, goesThrough);
    const QStringList lines =
        runDriver({QStringLiteral("600"), m_longFile, QString::number(freeMb), deleted});
    if (QTest::currentTestFailed())
        return;
    const QString output = lines.join(QLatin1Char('\n'));
    const bool before = deleted == QLatin1String("undo");
    if (before)
        QVERIFY2(lines.contains(QStringLiteral("deleted: 2 entries")), qPrintable(output));
    const QStringList steps =
        lines.filter(QRegularExpression(QStringLiteral("^(delete|undo|redo): ")));
    QCOMPARE(steps.size(), before ? 3 : 4);
    // The entry and its text come back together, and go together.
    const QRegularExpression whole(QStringLiteral("^(delete|undo|redo): (done|failed), "
                                                  "(3 entries, the long text whole"
                                                  "|2 entries, the long text gone)$"));
    for (const QString &step : steps)
        QVERIFY2(whole.match(step).hasMatch(), qPrintable(step));
    const QString first =
        before ? QStringLiteral("undo: %1, %2") : QStringLiteral("delete: %1, %2");
    const QString there = QStringLiteral("3 entries, the long text whole");
    const QString gone = QStringLiteral("2 entries, the long text gone");
    if (goesThrough == 1)
        QCOMPARE(steps[0], first.arg(QStringLiteral("done"), before ? there : gone));
    if (goesThrough == 0)
        QCOMPARE(steps[0], first.arg(QStringLiteral("failed"), before ? gone : there));
    verifyEditsEnded(lines);
}

QTEST_GUILESS_MAIN(TestMemoryLimit)

#include "tst_memorylimit.moc"
