#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The editor where memory runs out: a child process under an address-space
// limit (memorylimitdriver) opens a file of a million entries, then edits
// with little memory left. Whatever the limit,
// it reports and goes on; it never crashes, aborts or hangs, a failed step
// changes nothing, and one that goes through leaves the window its room.
class TestMemoryLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openAndEdit_data();
    void openAndEdit();

private:
    QTemporaryDir m_folder;
    QString m_file;
};

namespace {

// Runs the driver to its end: its lines, or a failure when it hangs or
// does not end by itself with 0.
QStringList runDriver(const QStringList &arguments)
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

} // namespace

void TestMemoryLimit::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_file = m_folder.filePath(QStringLiteral("million.fxt"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray content;
    content.reserve(48 << 20);
    for (int i = 0; i < 1000000; ++i)
        content += "K" + QByteArray::number(i) + " The text of entry " + QByteArray::number(i) + "\r\n";
    QCOMPARE(file.write(content), content.size());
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
        QVERIFY2(openErrors[0].startsWith(QStringLiteral("open error: Cannot open file \"%1\". Out of memory. ")
                                              .arg(m_file)),
                 qPrintable(openErrors[0]));
        QVERIFY2(opened.startsWith(QStringLiteral("opened: 0 entries")), qPrintable(output));
    }
    // It draws and takes keys; what is typed goes in, or, with little room
    // left (by the file, or by the window itself under the lowest limits),
    // is refused as such.
    const bool typed = lines.contains(QStringLiteral("usable: drawn 1, typed 1"));
    const bool refused = lines.contains(QStringLiteral("usable: drawn 1, typed 0"))
                         && lines.contains(QStringLiteral("typing error: Out of memory."));
    QVERIFY2(typed || refused, qPrintable(output));
    QVERIFY2(lines.filter(QStringLiteral("changed by failed")).isEmpty(), qPrintable(output));
    const QString edited = lines.filter(QStringLiteral("edited: ")).value(0);
    QVERIFY2(edited.contains(QStringLiteral(", 0 changed the table, 0 took the window's room")),
             qPrintable(output));
    if (edited.contains(QStringLiteral("last error")))
        QVERIFY2(edited.endsWith(QStringLiteral("last error: Out of memory.")), qPrintable(edited));
    QVERIFY2(lines.contains(QStringLiteral("drawn at the end: 1")), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestMemoryLimit)

#include "tst_memorylimit.moc"
