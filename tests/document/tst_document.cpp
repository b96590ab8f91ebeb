#include "document.h"
#include "documenterror.h"
#include "filebytes.h"
#include "fxtreadahead.h"
#include "fxtwriter.h"
#include "interruptedsave.h"
#include "savedheader.h"
#include "scripteddialogs.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glossmere;

// The document's commands without a window: what each asks, what it writes
// and what state it leaves, with the dialogs answered from a script.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void changePrompt_data();
    void changePrompt();
    void openEditSave();
    void saveRefusals_data();
    void saveRefusals();
    void partlyReadFile();
    void closingAndSessionEnd();
    void readAheadIsTheRead_data();
    void readAheadIsTheRead();
    void readAheadDropped_data();
    void readAheadDropped();
    void readAheadSeesLaterChanges();

private:
    QString path(const char *name) const { return m_folder->filePath(QString::fromLatin1(name)); }
    // A document with the file "a.fxt" (two entries) open and one text changed.
    void openModified(Document &document);

    std::unique_ptr<QTemporaryDir> m_folder;
    ScriptedDialogs m_dialogs;
};

void TestDocument::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(FileBytes::write(path("a.fxt"), "ONE first\r\nTWO second\r\n"));
    m_dialogs = ScriptedDialogs();
}

void TestDocument::openModified(Document &document)
{
    m_dialogs.openAnswers.enqueue(path("a.fxt"));
    document.open(std::nullopt);
    QCOMPARE(document.table().entryCount(), 2);
    document.table().setText(0, QByteArray("changed"));
    document.setModified(true);
}

void TestDocument::changePrompt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // the save dialog's answer, for an untitled document
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("modifiedAfter");
    QTest::addColumn<QByteArray>("fileAfter");

    const QByteArray old = "ONE first\r\nTWO second\r\n";
    const QByteArray saved = savedHeader + "ONE changed\r\nTWO second\r\n";
    QTest::newRow("yes saves, then goes on")
        << int(UserDialogs::Yes) << QString() << true << false << saved;
    QTest::newRow("no goes on unsaved") << int(UserDialogs::No) << QString() << true << true << old;
    QTest::newRow("cancel stops") << int(UserDialogs::Cancel) << QString() << false << true << old;
}

void TestDocument::changePrompt()
{
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, modifiedAfter);
    QFETCH(QByteArray, fileAfter);

    Document document(m_dialogs);
    openModified(document);
    m_dialogs.saveChangesAnswers.enqueue(UserDialogs::Answer(answer));
    QCOMPARE(document.mayDiscardChanges(), goesOn);
    QCOMPARE(document.isModified(), modifiedAfter);
    QCOMPARE(FileBytes::read(path("a.fxt")), fileAfter);

    // New asks the same and, unless stopped, leaves an empty untitled document.
    document.setModified(true);
    m_dialogs.saveChangesAnswers.enqueue(UserDialogs::Answer(answer));
    document.newDocument();
    QCOMPARE(document.fileName().isEmpty(), goesOn);
    QCOMPARE(document.table().entryCount(), goesOn ? 0 : 2);
    QCOMPARE(m_dialogs.log.count(QStringLiteral("ask")), 2);
}

void TestDocument::openEditSave()
{
    Document document(m_dialogs);
    QSignalSpy flags(&document, &Document::modifiedChanged);
    openModified(document);
    QCOMPARE(document.fileName(), path("a.fxt"));
    QVERIFY(document.save());
    QCOMPARE(FileBytes::read(path("a.fxt")), savedHeader + "ONE changed\r\nTWO second\r\n");
    QCOMPARE(document.isModified(), false);
    QCOMPARE(flags.size(), 2); // set by the edit, cleared by the save

    // Untitled: Save is Save As, which adds ".fxt" and asks before replacing.
    document.newDocument();
    document.addEntry();
    document.table().setKey(0, QByteArray("NEW"));
    m_dialogs.saveAnswers.enqueue(path("a"));
    m_dialogs.replaceAnswers.enqueue(true);
    QVERIFY(document.save());
    QCOMPARE(document.fileName(), path("a.fxt"));
    QCOMPARE(FileBytes::read(path("a.fxt")), savedHeader + "NEW \r\n");
    QCOMPARE(m_dialogs.log.filter(QStringLiteral("replace? ")).size(), 1);
}

void TestDocument::saveRefusals_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("shownEntry"); // -1: none
    QTest::addColumn<int>("shownColumn");

    QTest::newRow("another program changed the file") << "changed"
                                                      << "changed? " << -1 << 0;
    QTest::newRow("a text without a key") << "keyless"
                                          << "keyless? 1" << 2 << int(EntryTable::KeyColumn);
    QTest::newRow("a line the game stops at")
        << "stops"
        << "stops the game? line 5" << 1 << int(EntryTable::TextColumn);
}

// Each question Save asks before writing: No leaves the file as it is and
// the document modified, and shows the entry the question was about.
void TestDocument::saveRefusals()
{
    QFETCH(QString, refusal);
    QFETCH(QString, asked);
    QFETCH(int, shownEntry);
    QFETCH(int, shownColumn);

    Document document(m_dialogs);
    QSignalSpy shown(&document, &Document::entryToShow);
    openModified(document);
    if (refusal == QLatin1String("changed")) {
        QTest::qWait(20);
        QVERIFY(FileBytes::write(path("a.fxt"), "ONE another program's\r\n"));
    } else if (refusal == QLatin1String("keyless")) {
        document.addEntry();
        document.table().setText(2, QByteArray("no key here"));
    } else {
        document.table().setText(1, QByteArray(300, 'x'));
    }
    const QByteArray before = FileBytes::read(path("a.fxt"));
    QCOMPARE(document.save(), false);
    QCOMPARE(FileBytes::read(path("a.fxt")), before);
    QVERIFY(document.isModified());
    QVERIFY2(!m_dialogs.log.filter(asked).isEmpty(),
             qPrintable(m_dialogs.log.join(QLatin1Char('\n'))));
    if (shownEntry < 0) {
        QCOMPARE(shown.size(), 0);
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0][0].value<qsizetype>(), qsizetype(shownEntry));
        QCOMPARE(shown[0][1].toInt(), shownColumn);
    }
}

// A file read only in part leaves the document untitled; a Save As onto it
// says what replacing it would lose.
void TestDocument::partlyReadFile()
{
    QVERIFY(FileBytes::write(path("dup.fxt"), "A one\r\nB two\r\na three\r\nC four\r\n"));
    Document document(m_dialogs);
    m_dialogs.openAnswers.enqueue(path("dup.fxt"));
    QVERIFY_THROWS_EXCEPTION(DocumentError, document.open(std::nullopt));
    QVERIFY(document.fileName().isEmpty());
    QCOMPARE(document.table().entryCount(), 2);

    m_dialogs.saveAnswers.enqueue(path("dup.fxt"));
    QCOMPARE(document.save(), false);
    QCOMPARE(m_dialogs.log.last(),
             QStringLiteral("partly read? %1 2 lines 2 entries").arg(path("dup.fxt")));
    QCOMPARE(FileBytes::read(path("dup.fxt")),
             QByteArray("A one\r\nB two\r\na three\r\nC four\r\n"));
}

void TestDocument::closingAndSessionEnd()
{
    Document document(m_dialogs);
    openModified(document);
    // The end of the session without leave to ask keeps it; with leave, No
    // lets it end and the close that follows does not ask again, once.
    QCOMPARE(document.mayEndSession(false), false);
    m_dialogs.saveChangesAnswers.enqueue(UserDialogs::No);
    QCOMPARE(document.mayEndSession(true), true);
    QCOMPARE(document.takeLeaveToClose(), true);
    // A change after that counts again.
    document.setModified(true);
    QCOMPARE(document.takeLeaveToClose(), false);
    // Exit asks; the close after it does not, once.
    m_dialogs.saveChangesAnswers.enqueue(UserDialogs::Cancel);
    QCOMPARE(document.exit(), false);
    QCOMPARE(document.takeLeaveToClose(), false);
    m_dialogs.saveChangesAnswers.enqueue(UserDialogs::No);
    QCOMPARE(document.exit(), true);
    QCOMPARE(document.takeLeaveToClose(), true);
    QCOMPARE(document.takeLeaveToClose(), false);
    QCOMPARE(m_dialogs.log.count(QStringLiteral("ask")), 3);
}

// The file the program starts with is read before the document is made:
// the open that takes it must end as an open that reads the file itself,
// in entries, lines, name, flag, message and what a save then writes.
void TestDocument::readAheadIsTheRead_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::newRow("a file") << QByteArray("; note\r\nONE first\r\n\r\nTWO= second \r\nthree\r\n");
    QTest::newRow("an empty file") << QByteArray("\r\n");
    QTest::newRow("a key twice") << QByteArray("A one\r\nB two\r\na three\r\nC four\r\n");
    QTest::newRow("a NUL byte") << QByteArray("A one\r\nB t\0wo\r\nC four\r\n", 24);
    QTest::newRow("no file") << QByteArray();
    QByteArray large;
    for (int i = 0; i < 40000; ++i)
        large += "KEY" + QByteArray::number(i) + " text of entry " + QByteArray::number(i) + "\r\n";
    QTest::newRow("a file read on two threads") << large;
    QTest::newRow("a file read on two threads, a key twice at its end")
        << large + "key17 again\r\n";
}

void TestDocument::readAheadIsTheRead()
{
    QFETCH(QByteArray, content);
    const QString file = path("start.fxt");
    if (!content.isEmpty())
        QVERIFY(FileBytes::write(file, content));

    const auto outcome = [&](bool ahead) {
        ScriptedDialogs dialogs;
        Document document(dialogs);
        if (ahead)
            document.setReadAhead(std::make_unique<FxtReadAhead>(file));
        QString error;
        try {
            document.open(file);
        } catch (const DocumentError &e) {
            error = e.message();
        }
        // What a Save As of the table writes, with the line of each entry.
        const QString copy = path(ahead ? "ahead.fxt" : "read.fxt");
        FxtWriter::write(document.table(), copy);
        QStringList lines;
        for (qsizetype e = 0; e < document.table().entryCount(); ++e)
            lines << QString::number(document.table().lineOf(e));
        return QStringList{error,
                           document.fileName(),
                           QString::number(document.isModified()),
                           QString::fromLatin1(FileBytes::read(copy)),
                           lines.join(u' '),
                           dialogs.log.join(u'|')};
    };
    QCOMPARE(outcome(true), outcome(false));
}

// A read ahead serves only the file as it is opened first; any other open
// reads.
void TestDocument::readAheadDropped_data()
{
    QTest::addColumn<QString>("open");
    QTest::newRow("another file is opened") << "another file";
    QTest::newRow("a save of the file was interrupted") << "interrupted";
    QTest::newRow("the second open") << "second open";
}

void TestDocument::readAheadDropped()
{
    QFETCH(QString, open);
    const QString file = path("a.fxt");
    Document document(m_dialogs);
    document.setReadAhead(std::make_unique<FxtReadAhead>(file));
    if (open == QStringLiteral("another file")) {
        QVERIFY(FileBytes::write(path("b.fxt"), "OTHER file\r\n"));
        document.open(path("b.fxt"));
        QCOMPARE(document.table().keyAtRow(0), QByteArray("OTHER"));
        document.open(file);
        QCOMPARE(document.table().keyAtRow(0), QByteArray("ONE"));
    } else if (open == QStringLiteral("interrupted")) {
        // The file as the interrupted save left it is what was read ahead;
        // the user has the old content put back, which the open then reads.
        const QByteArray old = "OLD content\r\n";
        InterruptedSave::Record record;
        record.target = InterruptedSave::recordedPath(file);
        record.oldSize = old.size();
        QVERIFY(FileBytes::write(path(".a.fxt~0-Xy12Zw"), old + InterruptedSave::encode(record)));
        m_dialogs.restoreAnswers.enqueue(true);
        document.open(file);
        QCOMPARE(m_dialogs.log.filter(QStringLiteral("interrupted? ")).size(), 1);
        QCOMPARE(document.table().entryCount(), 1);
        QCOMPARE(document.table().keyAtRow(0), QByteArray("OLD"));
    } else {
        document.open(file);
        QVERIFY(FileBytes::write(file, "CHANGED since\r\n"));
        document.open(file);
        QCOMPARE(document.table().keyAtRow(0), QByteArray("CHANGED"));
    }
}

// The disk file is taken before the read ahead: a change by another program
// after the read, before the open takes it, is one the save asks about.
void TestDocument::readAheadSeesLaterChanges()
{
    const QString file = path("a.fxt");
    auto readAhead = std::make_unique<FxtReadAhead>(file);
    readAhead->wait();
    const QByteArray theirs = "ONE first\r\nTWO another program's, longer\r\n";
    QVERIFY(FileBytes::write(file, theirs));
    Document document(m_dialogs);
    document.setReadAhead(std::move(readAhead));
    document.open(file);
    QCOMPARE(document.table().textForKey("TWO"), QByteArray("second"));
    document.table().setText(0, QByteArray("mine"));
    document.setModified(true);
    QCOMPARE(document.save(), false);
    QCOMPARE(m_dialogs.log.filter(QStringLiteral("changed? ")).size(), 1);
    QCOMPARE(FileBytes::read(file), theirs);
}

QTEST_GUILESS_MAIN(TestDocument)

#include "tst_document.moc"
