/*
 * Turns grid step words into synthetic input: key presses go to the cell editor when one is open
 * and otherwise to the grid, clicks go to whatever widget lies at the cell's centre, and act
 * parses a step and dispatches it.
 */
#include "gridsteps.h"

#include "entrygrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace glossmere::GridSteps {

namespace {

QWidget *keyTarget(EntryGrid &grid)
{
    if (QWidget *editor = grid.cellEditor())
        return editor;
    return &grid;
}

} // namespace

void typeText(QWidget *target, const QString &text)
{
    for (QChar c : text) {
        // ASCII goes through keyClick as a real key; any other character is sent as a press and
        // release with an unknown key and only its text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

void clickCell(EntryGrid &grid, int row, int column, bool twice)
{
    const QPoint point = grid.visualRect(grid.cellIndex(EntryGrid::tableRow(row), column)).center();
    // childAt finds an open cell editor over the cell, so the click reaches it; otherwise the
    // viewport takes it.
    QWidget *target = grid.viewport()->childAt(point);
    if (!target)
        target = grid.viewport();
    const QPoint local = target->mapFrom(grid.viewport(), point);
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    if (twice)
        QTest::mouseDClick(target, Qt::LeftButton, {}, local);
}

bool act(EntryGrid &grid, const QString &step)
{
    if (step.startsWith(QLatin1String("type:"))) {
        typeText(keyTarget(grid), step.mid(5).replace(u'\u00b7', u' '));
        return true;
    }
    if (step.startsWith(QLatin1String("click:")) || step.startsWith(QLatin1String("dblclick:"))) {
        const QStringList cell = step.section(u':', 1).split(u',');
        // A leading "d" tells dblclick from click; rows are grid rows, converted by tableRow.
        clickCell(grid, cell[0].toInt(), cell[1].toInt(), step.startsWith(u'd'));
        return true;
    }
    if (step == QLatin1String("end")) {
        // Dereferences the editor, so "end" needs one open.
        grid.cellEditor()->end(false);
        return true;
    }
    const QKeySequence sequence(step);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return false;
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(keyTarget(grid), combination.key(), combination.keyboardModifiers());
    return true;
}

} // namespace glossmere::GridSteps
