// Undo and redo of the entry table: each kind of change, how steps are
// merged, refusals, and a long random session undone and redone whole.

#include "entriestext.h"
#include "support/entries.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace glossmere;

// Qt Test fixture for the entry table's undo history; QtTest calls init before each slot, so every
// test starts from a new table whose history is on and whose model is checked by a tester.
class TestEditHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void steps_data();
    void steps();
    void undoThatBreaksAUniqueKeyIsRefused_data();
    void undoThatBreaksAUniqueKeyIsRefused();
    void clearEmptiesTheHistory();
    void offUntilEnabled();
    void aRandomSessionUndoesAndRedoesWhole();

private:
    // Applies one scenario step to m_table; the step forms are listed above run.
    void run(const QString &step);

    std::unique_ptr<EntryTable> m_table;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // What the last undo or redo returned; it stays empty when neither ran, and an undo or redo
    // with nothing to do also leaves it empty.
    std::optional<EntryTable::ChangedCell> m_place;
};

void TestEditHistory::init()
{
    // The tester holds a pointer to the current table, so it is dropped before that table is
    // replaced; the other order would leave it watching a destroyed model.
    m_tester.reset();
    m_table = std::make_unique<EntryTable>();
    // History is switched on here only; offUntilEnabled builds its own table to see that a table
    // starts with recording off.
    m_table->history().setEnabled(true);
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_table.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_place.reset();
}

// The steps of a scenario, as the grid and the commands call the table:
//   append:K=T  insert:K=T (before the current row)  row:N (current row,
//   from 0)  key:N=K  text:N=T (an edit of row N)  delete:N  seal (a visit
//   ends)
//   undo  redo
// A failure a step raises ends the scenario with "raised: MESSAGE".
void TestEditHistory::run(const QString &step)
{
    EntryTable &t = *m_table;
    // section splits at the first colon and then at the first equals sign only; "text:1=two" gives
    // left "1" and right "two", "insert:=" gives both empty, and "append:A=B=C" gives key "A" with
    // text "B=C".
    const QString argument = step.section(u':', 1);
    const QString left = argument.section(u'=', 0, 0);
    const QString right = argument.section(u'=', 1);
    if (step.startsWith(u"append:"))
        t.append(left.toLatin1(), right.toLatin1());
    else if (step.startsWith(u"insert:"))
        t.insert(left.toLatin1(), right.toLatin1());
    else if (step.startsWith(u"row:"))
        t.setCurrentRow(argument.toInt());
    else if (step.startsWith(u"key:"))
        t.setKey(left.toInt(), right.toLatin1());
    else if (step.startsWith(u"text:"))
        t.setText(left.toInt(), right.toLatin1());
    else if (step.startsWith(u"delete:"))
        t.deleteRow(argument.toInt());
    else if (step == u"seal")
        t.history().seal();
    else if (step == u"undo")
        m_place = t.undo();
    else if (step == u"redo")
        m_place = t.redo();
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

void TestEditHistory::steps_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("place"); // "ROW,COLUMN" of the last undo or redo; "-" none
    QTest::addColumn<int>("undoable");  // steps left to undo
    QTest::addColumn<int>("redoable");

    // The two appends count as two steps with no seal between them; "a text edit" expects 2
    // undoable plus the one undone edit.
    const QString ab = QStringLiteral("append:A=1 append:B=2 seal ");
    QTest::newRow("nothing to undo") << "undo redo"
                                     << ""
                                     << "-" << 0 << 0;
    QTest::newRow("an append is undone") << "append:A=1 undo"
                                         << ""
                                         << "0,-1" << 0 << 1;
    QTest::newRow("and redone") << "append:A=1 undo redo"
                                << "A=1"
                                << "0,-1" << 1 << 0;
    // In the place column, 0 is the key column, 1 the text column and -1 a whole row, as in
    // appends, inserts and deletes.
    QTest::newRow("a text edit") << ab + "text:1=two undo"
                                 << "A=1|B=2"
                                 << "1,1" << 2 << 1;
    QTest::newRow("a text edit redone") << ab + "text:1=two undo redo"
                                        << "A=1|B=two"
                                        << "1,1" << 3 << 0;
    QTest::newRow("a key edit") << ab + "key:0=Z undo"
                                << "A=1|B=2"
                                << "0,0" << 2 << 1;
    QTest::newRow("the keystrokes of a visit are one step")
        << ab + "text:1=t text:1=tw text:1=two undo"
        << "A=1|B=2"
        << "1,1" << 2 << 1;
    QTest::newRow("two visits of one cell are two steps") << ab + "text:1=t seal text:1=tw undo"
                                                          << "A=1|B=t"
                                                          << "1,1" << 3 << 1;
    // The cell ends as it began, so its edit leaves nothing; the undo instead removes the appended
    // B, giving one undoable and one redoable step.
    QTest::newRow("typing back to what the cell held leaves no step")
        << ab + "text:1=x text:1=2 undo"
        << "A=1"
        << "0,-1" << 1 << 1;
    QTest::newRow("a visit to the other column is a step of its own")
        << ab + "key:1=K seal text:1=t undo"
        << "A=1|K=2"
        << "1,1" << 3 << 1;
    QTest::newRow("a delete is undone where it was") << ab + "append:C=3 delete:1 undo"
                                                     << "A=1|B=2|C=3"
                                                     << "1,-1" << 3 << 1;
    QTest::newRow("a delete redone") << ab + "append:C=3 delete:1 undo redo"
                                     << "A=1|C=3"
                                     << "1,-1" << 4 << 0;
    QTest::newRow("an insert before the current row") << ab + "row:1 insert:= undo"
                                                      << "A=1|B=2"
                                                      << "1,-1" << 2 << 1;
    QTest::newRow("an insert redone at its place") << ab + "row:1 insert:= undo row:0 redo"
                                                   << "A=1|=|B=2"
                                                   << "1,-1" << 3 << 0;
    QTest::newRow("a blank entry removed right after it was added: no step")
        << ab + "append:= delete:2 undo"
        << "A=1"
        << "0,-1" << 1 << 1;
    QTest::newRow("a blank entry made by editing is a step to remove")
        << ab + "text:1= seal key:1= seal delete:1 undo"
        << "A=1|="
        << "1,-1" << 4 << 1;
    // On an empty table, typing into row 0 creates the entry, and the creation and the keystrokes
    // form a single step, so one undo leaves nothing to undo.
    QTest::newRow("typing into the empty table's row is one step with its entry")
        << "key:0=K key:0=KE text:0=t undo"
        << ""
        << "0,-1" << 0 << 1;
    QTest::newRow("the typed entry comes back whole")
        << "key:0=K key:0=KE seal text:0=t undo undo redo"
        << "KE="
        << "0,-1" << 1 << 1;
    // After text:1=y the undone edit of row 0 is gone; the redo returns nothing and the place is
    // "-".
    QTest::newRow("a new change drops what was undone") << ab + "text:0=x undo text:1=y redo"
                                                        << "A=1|B=y"
                                                        << "-" << 3 << 0;
    // Four steps here: two appends, the sealed text edit and the delete.
    QTest::newRow("undo of everything, then redo of everything")
        << "append:A=1 append:B=2 seal text:0=x seal delete:1 undo undo undo undo redo redo redo "
           "redo"
        << "A=x"
        << "0,-1" << 4 << 0;
    QTest::newRow("a key cut at = is undone as stored") << "append:A=B=C undo redo"
                                                        << "A=B=C"
                                                        << "0,-1" << 1 << 0;
    QTest::newRow("the last entry deleted and undone") << "append:A=1 seal delete:0 undo"
                                                       << "A=1"
                                                       << "0,-1" << 1 << 1;
}

void TestEditHistory::steps()
{
    QFETCH(QString, script);
    QFETCH(QString, entries);
    QFETCH(QString, place);
    QFETCH(int, undoable);
    QFETCH(int, redoable);
    // Empty parts are skipped so the trailing space of ab does no harm.
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        run(step);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(entriesText(*m_table), entries);
    QCOMPARE(m_place ? QStringLiteral("%1,%2").arg(m_place->row).arg(m_place->column)
                     : QStringLiteral("-"),
             place);
    // Undoing runs after the entries and place have been compared; the cap of 100 stops the loop
    // if canUndo never turns false.
    int undos = 0;
    while (m_table->history().canUndo() && undos < 100) {
        m_table->undo();
        ++undos;
    }
    QCOMPARE(undos, undoable);
    // Undone steps stay in the history until a new change drops them, so the count is what can be
    // undone plus what can be redone.
    QCOMPARE(int(m_table->history().stepCount()), undoable + redoable);
}

// Every change is recorded and undone in the order it was made, so the
// table an undo meets is the one its step left. A step that disagrees with
// the table (here recorded by hand) must still be refused before anything
// changes, with the table's own message.
void TestEditHistory::undoThatBreaksAUniqueKeyIsRefused_data()
{
    // The table holds A and B; each case fails only if "b" counts as the key B already holds, so
    // these cases expect key names to clash without regard to case.
    QTest::addColumn<int>("kind"); // of the step recorded by hand
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("then"); // the step refused
    QTest::newRow("undo of a delete whose key is taken")
        << int(EditHistory::Kind::Remove) << QByteArray("b") << QByteArray("x") << "undo";
    QTest::newRow("undo of a rename to a key taken")
        << int(EditHistory::Kind::Key) << QByteArray("b") << QByteArray("A") << "undo";
    // The undo puts row 0 back to "A", which is free, and only the redo to "b" clashes.
    QTest::newRow("redo of a rename to a key taken")
        << int(EditHistory::Kind::Key) << QByteArray("A") << QByteArray("b") << "undo redo";
    // Undoing the recorded insert takes row 0 out; the redo then puts "b" back and clashes.
    QTest::newRow("redo of an added entry whose key is taken")
        << int(EditHistory::Kind::Insert) << QByteArray("b") << QByteArray() << "undo redo";
}

void TestEditHistory::undoThatBreaksAUniqueKeyIsRefused()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, then);
    EntryTable &t = *m_table;
    t.append("A", "1");
    t.append("B", "2");
    EditHistory &history = t.history();
    switch (EditHistory::Kind(kind)) {
    case EditHistory::Kind::Remove:
        history.recordRemove(0, before, after);
        break;
    case EditHistory::Kind::Key:
        // Sealing first keeps the hand-made key step apart from the append of B.
        history.seal();
        history.recordEdit(EditHistory::Kind::Key, 0, before, after);
        break;
    default:
        history.recordInsert(0, before, after);
        break;
    }
    const QStringList steps = then.split(u' ');
    // Every step before the last must go through; failureOf gives an empty string when the call
    // raised nothing.
    for (qsizetype i = 0; i + 1 < steps.size(); ++i)
        QVERIFY(failureOf([&] { run(steps[i]); }).isEmpty());
    // The state just before the refused step, compared in full once it has been refused.
    const QString entries = entriesText(t);
    const std::size_t stepCount = history.stepCount();
    const bool couldUndo = history.canUndo();
    const bool couldRedo = history.canRedo();

    const QString failure = failureOf([&] { run(steps.constLast()); });
    // Only the start and end of the message are checked, around the key's name.
    QVERIFY2(failure.startsWith(u"A key with the name of \""), qPrintable(failure));
    QVERIFY2(failure.endsWith(u"\" already exists"), qPrintable(failure));
    // Nothing changed: the table, and the history, which can still do what
    // it could before.
    QCOMPARE(entriesText(t), entries);
    QCOMPARE(history.stepCount(), stepCount);
    QCOMPARE(history.canUndo(), couldUndo);
    QCOMPARE(history.canRedo(), couldRedo);
}

void TestEditHistory::clearEmptiesTheHistory()
{
    EntryTable &t = *m_table;
    t.append("A", "1");
    t.history().seal();
    t.setText(0, QByteArray("x"));
    // One undone text edit leaves the append to undo and the edit to redo, so clear has both sides
    // to empty.
    t.undo();
    QVERIFY(t.history().canUndo());
    QVERIFY(t.history().canRedo());
    t.clear();
    QVERIFY(!t.history().canUndo());
    QVERIFY(!t.history().canRedo());
    // Undo and redo return an empty result when there is nothing to do.
    QVERIFY(!t.undo());
    QVERIFY(!t.redo());
    QVERIFY(t.isEmpty());
    // And it records again from there.
    t.append("B", "2");
    QVERIFY(t.history().canUndo());
}

void TestEditHistory::offUntilEnabled()
{
    // A table of its own, not from init, so its history was never enabled.
    EntryTable t;
    t.append("A", "1");
    t.setText(0, QByteArray("x"));
    t.deleteRow(0);
    // stepCount is unsigned, hence 0u.
    QCOMPARE(t.history().stepCount(), 0u);
    QVERIFY(!t.undo());
}

// Random appends, inserts, edits and deletes; then every step undone must
// give back the table as it was at each point, and every step redone the
// table as it was at the end.
void TestEditHistory::aRandomSessionUndoesAndRedoesWhole()
{
    EntryTable &t = *m_table;
    m_tester.reset(); // its checks per signal would take minutes
    // 3000 rows are filled, then the history is cleared, so snapshots[0] is the filled table and
    // nothing before it can be undone.
    for (int i = 0; i < 3000; ++i)
        t.append("K" + QByteArray::number(i), "text " + QByteArray::number(i));
    t.history().clear();
    // A fixed seed gives the same session on every run.
    QRandomGenerator random(20261217);
    QStringList snapshots{entriesText(t)};
    for (int step = 0; step < 2000; ++step) {
        const int rows = int(t.entryCount());
        // bounded needs a bound above zero, so on an empty table the row is 0.
        const int row = int(random.bounded(std::max(rows, 1)));
        // Keys come from R0 to R3999 and never match the K rows, so clashes arise only among the
        // random keys and make some changes fail; failureOf discards those failures.
        const QByteArray key = "R" + QByteArray::number(random.bounded(4000));
        // A change counts only if it added a step; a refused change or one that changed nothing
        // adds no snapshot.
        const std::size_t before = t.history().stepCount();
        failureOf([&] {
            switch (random.bounded(5)) {
            case 0:
                t.setCurrentRow(row);
                t.insert(key, "inserted");
                break;
            case 1:
                t.append(key, "appended");
                break;
            case 2:
                t.setKey(row, key);
                break;
            case 3:
                t.setText(row, "edited " + QByteArray::number(step));
                break;
            default:
                if (rows > 0)
                    t.deleteRow(row);
                break;
            }
        });
        // Sealing after each change keeps the next one from joining this step, so each snapshot
        // matches exactly one step.
        t.history().seal();
        if (t.history().stepCount() != before)
            snapshots.append(entriesText(t));
    }
    // At least 1500 of the 2000 changes must have become steps.
    QVERIFY(snapshots.size() > 1500);
    const QString last = snapshots.constLast();
    // Undo walks back from the second-to-last snapshot to the first, checking each table.
    for (qsizetype i = snapshots.size() - 2; i >= 0; --i) {
        QVERIFY(t.undo());
        QVERIFY2(entriesText(t) == snapshots[i], qPrintable(QStringLiteral("undo to %1").arg(i)));
    }
    QVERIFY(!t.undo());
    // There are snapshots.size() - 1 steps to redo, one per snapshot after the first.
    for (qsizetype i = 1; i < snapshots.size(); ++i)
        QVERIFY(t.redo());
    QVERIFY(!t.redo());
    QCOMPARE(entriesText(t), last);
}

QTEST_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
