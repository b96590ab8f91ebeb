/*
 * Tests that the program's entry grid looks and behaves like the table view it grew out of. A
 * TableLikeGrid is a QTableView set up to match the grid; it sits beside the grid on the same
 * EntryTable and copies the grid's current cell and editor through follow(). act() takes both
 * views through one scripted step. compare() then checks scroll bars, editor geometry and pixels,
 * both as grabbed from the screen and as drawn whole. The accessibility tests compare the two
 * accessible tables, their children, and the events each sends; recordEvent collects those events
 * through the eventsOf and eventSources globals, which are set per test and cleared in cleanup().
 */
#include "documenterror.h"
#include "entrygrid.h"
#include "entrygriddelegate.h"
#include "entrygridheader.h"
#include "entrygridmodel.h"
#include "entrytable.h"
#include "errorreport.h"
#include "fxtreader.h"
#include "gamemarks.h"
#include "gridsteps.h"
#include "scripteddialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <memory>
#include <tuple>

using namespace glossmere;

namespace {

// The cell editor of the table view: a line editor as the grid makes it,
// showing what the grid's shows (the grid's own delegate would hand it to
// the grid).
class MirrorDelegate : public EntryGridDelegate
{
public:
    // Holds the grid by reference so copyGridEditor can read its current editor, so the grid must
    // outlive this delegate.
    explicit MirrorDelegate(EntryGrid &grid) : EntryGridDelegate(grid), m_grid(grid) {}

    // Ignores the option and the index: every editor is a bare frameless line edit that takes no
    // drops, and copyGridEditor fills it in afterwards.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAcceptDrops(false);
        return editor;
    }
    // Calls QStyledItemDelegate's version directly, past EntryGridDelegate, so the table view's
    // editor is disposed of as a plain item delegate would do it.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    // Copies the state of the grid's current editor into the table view's editor; does nothing
    // while the grid has no editor. follow() calls it after each step, so the two editors can be
    // compared pixel for pixel.
    void copyGridEditor(QLineEdit *editor) const
    {
        const QLineEdit *shown = m_grid.cellEditor();
        if (!shown)
            return;
        // The text goes first because setText moves the cursor and drops any selection; the
        // selection or the cursor copied below would otherwise be lost.
        editor->setText(shown->text());
        editor->setPlaceholderText(shown->placeholderText());
        editor->setReadOnly(shown->isReadOnly());
        editor->setTextMargins(shown->textMargins());
        // A selection is copied as its start and length; with no selection, only the cursor
        // position is copied.
        if (shown->hasSelectedText())
            editor->setSelection(shown->selectionStart(), int(shown->selectedText().size()));
        else
            editor->setCursorPosition(shown->cursorPosition());
        // The game's mark and the note of a long cell.
        qDeleteAll(editor->findChildren<QLabel *>(Qt::FindDirectChildrenOnly));
        // The labels from an earlier call were deleted just above, so each call leaves exactly one
        // copy of each direct child label of the grid's editor.
        for (const QLabel *label : shown->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            auto *copy = new QLabel(editor);
            copy->setFont(label->font());
            copy->setAutoFillBackground(label->autoFillBackground());
            copy->setForegroundRole(label->foregroundRole());
            copy->setText(label->text());
            copy->setPixmap(label->pixmap());
            // The geometry is copied unchanged, relative to the editor; this works because
            // compare() requires both editors to have the same geometry.
            copy->setGeometry(label->geometry());
            copy->setVisible(label->isVisible());
        }
    }

private:
    EntryGrid &m_grid;
};

// A table view set up as the grid was as one: its row header hidden, every
// row of the grid's height, the grid's titles, model and delegate, the
// text column taking the rest of the width.
class TableLikeGrid : public QTableView
{
public:
    // The header is replaced before the model is set, so the new EntryGridHeader is the one that
    // receives the model and the section setup that follows.
    TableLikeGrid(EntryTable &table, EntryGrid &grid, QWidget *parent) : QTableView(parent)
    {
        m_delegate = new MirrorDelegate(grid);
        setItemDelegate(m_delegate);
        setHorizontalHeader(new EntryGridHeader(EntryGrid::defaultRowHeight, this));
        verticalHeader()->hide();
        setModel(new EntryGridModel(table, this));
        // With no edit triggers, editors appear only as the persistent editors opened by follow()
        // and currentChanged().
        setEditTriggers(NoEditTriggers);
        setSelectionMode(SingleSelection);
        setTabKeyNavigation(false);
        setWordWrap(false);
        setShowGrid(true);
        setCornerButtonEnabled(false);
        // The view never takes focus; the keyboard stays with the line edit elsewhere in the
        // window, and the view only mirrors the grid.
        setFocusPolicy(Qt::NoFocus);
        // Lowers the minimum section size first, so rows of the grid's default height are not
        // raised to the header's own minimum.
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(EntryGrid::defaultRowHeight);
        QHeaderView *titles = horizontalHeader();
        titles->setSectionsClickable(false);
        titles->setSectionsMovable(false);
        titles->setHighlightSections(false);
        titles->setStretchLastSection(false);
        // A zero minimum lets the key column be dragged to no width at all, as the keywidth:0 step
        // does.
        titles->setMinimumSectionSize(0);
        // Only the key column can be resized by the user; the text column is fixed and always
        // sized by fitTextColumn.
        titles->setSectionResizeMode(EntryTable::KeyColumn, QHeaderView::Interactive);
        titles->setSectionResizeMode(EntryTable::TextColumn, QHeaderView::Fixed);
        titles->setFixedHeight(EntryGrid::defaultRowHeight);
        setColumnWidth(EntryTable::KeyColumn, EntryGrid::defaultKeyColumnWidth);
        // Any change to the key column's width, whether by drag, resizeSection or double-click,
        // refits the text column to the space that is left.
        connect(titles, &QHeaderView::sectionResized, this, [this](int section) {
            if (section == EntryTable::KeyColumn)
                fitTextColumn();
        });
    }

    // The grid's current cell and its editor.
    void follow(const EntryGrid &grid)
    {
        // Builds the cell from the table's current row and the grid's current column; these are
        // the two coordinates the grid itself uses.
        const QModelIndex cell = model()->index(grid.table().currentRow(), grid.currentColumn());
        // The current index is set only when it differs, so following an unchanged grid sends no
        // extra current-change or accessibility events. ClearAndSelect leaves that cell as the
        // only selected one.
        if (currentIndex() != cell)
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
        // The editor can be gone while the current cell is unchanged, for instance after the model
        // resets; in that case it is opened again here.
        if (!isPersistentEditorOpen(cell))
            openPersistentEditor(cell);
        // indexWidget returns the persistent editor opened above; its contents are then made to
        // match the grid's editor.
        if (auto *editor = qobject_cast<QLineEdit *>(indexWidget(cell)))
            m_delegate->copyGridEditor(editor);
    }

protected:
    // The editor moves with the current cell as the grid's does.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        // The base class runs first so the view's current index is up to date before the editors
        // are swapped.
        QTableView::currentChanged(current, previous);
        // Only one editor is open at a time: the previous cell's editor is closed before the
        // current cell's is opened.
        if (previous.isValid() && isPersistentEditorOpen(previous))
            closePersistentEditor(previous);
        if (current.isValid())
            openPersistentEditor(current);
    }
    // The base resize runs first so the viewport already has its new width when the text column is
    // fitted.
    void resizeEvent(QResizeEvent *event) override
    {
        QTableView::resizeEvent(event);
        fitTextColumn();
    }

private:
    void fitTextColumn()
    {
        // Example: with a viewport 418 wide and a key column of 100, the text column gets 418 -
        // 100 - 2 = 316.
        const int width = viewport()->width() - columnWidth(EntryTable::KeyColumn) - 2;
        // The clamp handles a key column wider than the viewport, as with keywidth:700, which
        // would otherwise give a negative width.
        setColumnWidth(EntryTable::TextColumn, std::max(0, width));
    }

    // Kept with its own type so follow() can reach copyGridEditor.
    MirrorDelegate *m_delegate = nullptr;
};

// The events assistive tools are sent about a view, one line each.
QStringList *eventsOf[2] = {nullptr, nullptr};
// Entry 0 is the grid and entry 1 the table view; eventsOf[i] collects lines only for events whose
// object is eventSources[i], and a null list records nothing.
QObject *eventSources[2] = {nullptr, nullptr};

// Installed as the QAccessible update handler by accessibleAsTheTableView. It adds one line per
// recognised event to the list of each view the event is about, for example "focus child 7".
void recordEvent(QAccessibleEvent *event)
{
    for (int view = 0; view < 2; ++view) {
        if (!eventsOf[view] || event->object() != eventSources[view])
            continue;
        QString line;
        switch (event->type()) {
        case QAccessible::Focus:
            line = QStringLiteral("focus");
            break;
        case QAccessible::SelectionAdd:
            line = QStringLiteral("selected");
            break;
        case QAccessible::SelectionRemove:
            line = QStringLiteral("unselected");
            break;
        // Reports the change type as a number, with its first and last rows, e.g. "model 1 rows
        // 3-3".
        case QAccessible::TableModelChanged: {
            const auto *change = static_cast<QAccessibleTableModelChangeEvent *>(event);
            line = QStringLiteral("model %1 rows %2-%3")
                       .arg(change->modelChangeType())
                       .arg(change->firstRow())
                       .arg(change->lastRow());
            break;
        }
        default:
            // Inside the switch, continue moves on to the next view, so events of any other type
            // add no line.
            continue;
        }
        // The child number is appended so focus lines can be checked against the current cell's
        // child index.
        eventsOf[view]->append(line + QStringLiteral(" child %1").arg(event->child()));
    }
}

// What a tool is told of a child of a table: all of it but the place, which
// is compared apart.
QString describe(QAccessibleInterface *child)
{
    // A missing child is described as "none", so two missing children compare equal instead of
    // being dereferenced.
    if (!child)
        return QStringLiteral("none");
    const QAccessible::State state = child->state();
    QString text = QStringLiteral("role %1 name \"%2\" valid %3 selected %4 focused %5 "
                                  "selectable %6 focusable %7 invisible %8 disabled %9")
                       .arg(child->role())
                       .arg(child->text(QAccessible::Name))
                       .arg(child->isValid())
                       .arg(state.selected)
                       .arg(state.focused)
                       .arg(state.selectable)
                       .arg(state.focusable)
                       .arg(state.invisible)
                       .arg(state.disabled);
    // Only cells have a cell interface; header children are described by their role, name and
    // state alone.
    if (QAccessibleTableCellInterface *cell = child->tableCellInterface()) {
        text += QStringLiteral(" at %1,%2 extent %3,%4 is selected %5")
                    .arg(cell->rowIndex())
                    .arg(cell->columnIndex())
                    .arg(cell->rowExtent())
                    .arg(cell->columnExtent())
                    .arg(cell->isSelected());
        // Loops over the column titles and then the row titles of the cell; each title is appended
        // with the word saying which kind it is.
        for (const auto &[titles, what] : {std::pair(cell->columnHeaderCells(), "column"),
                                           std::pair(cell->rowHeaderCells(), "row")}) {
            for (QAccessibleInterface *title : titles)
                text += QStringLiteral(" %1 title \"%2\"")
                            .arg(QLatin1String(what), title->text(QAccessible::Name));
        }
    }
    return text;
}

// Builds a file in the format FxtReader reads, with CRLF line ends. The first three lines are
// fixed; then comes one line per row from 3 on. Example: rows = 5 gives the MISSION1, TITLE and
// LONG lines, then K3 and K4.
QByteArray fileOfRows(int rows)
{
    QByteArray file;
    // The game's marks (a key longer than a label, a text the game reads
    // otherwise), a text without a key, a cell too long to edit.
    file += "MISSION1 long key\r\n";
    file += "TITLE #Chapter\r\n";
    file += "LONG " + QByteArray(40000, 'x') + "\r\n";
    // Numbering starts at 3, so row n has the key Kn and the file has exactly rows lines whenever
    // rows is at least 3.
    for (int row = 3; row < rows; ++row)
        file += "K" + QByteArray::number(row) + " text of row " + QByteArray::number(row) + "\r\n";
    return file;
}

} // namespace

// The grid looks as the table view it grew out of: beside a table view set
// up as the grid was, on the same table, both are taken through the same
// steps and must show the same pixels, as painted bit by bit on the screen
// and as drawn whole, with the same scroll bars and cell editor.
class TestGridPicture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looksAsTheTableView_data();
    void looksAsTheTableView();
    void accessibleAsTheTableView_data();
    void accessibleAsTheTableView();
    void removedRowsLeaveNoCell_data();
    void removedRowsLeaveNoCell();
    void selectsAsTheTableView_data();
    void selectsAsTheTableView();

private:
    void act(const QString &step);
    void compare(const QString &after);
    void compareAccessible(const QString &after);

    // cleanup() resets these explicitly, window first; the views hold references to the table, the
    // report and the marks, so those must outlive the window.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<ErrorReport> m_errors;
    std::unique_ptr<EntryTable> m_table;
    std::unique_ptr<GameMarks> m_marks;
    // These three are children of m_window and are deleted with it.
    EntryGrid *m_grid = nullptr;
    TableLikeGrid *m_view = nullptr;
    QLineEdit *m_elsewhere = nullptr;
};

// QTest runs this before each test function, for every data row, so each row starts from an empty
// table and newly built views.
void TestGridPicture::init()
{
    // Creation follows the references each object takes: the dialogs before the report that uses
    // them, and the table before its marks.
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_errors = std::make_unique<ErrorReport>(*m_dialogs);
    m_table = std::make_unique<EntryTable>();
    m_marks = std::make_unique<GameMarks>(*m_table);
    m_window = std::make_unique<QWidget>();
    // 900 x 340 is large enough for both 420-wide views side by side (at x 0 and 440) and for the
    // line edit below them at y 300.
    m_window->resize(900, 340);
    // The keyboard is elsewhere: a caret blinks in its own time.
    m_elsewhere = new QLineEdit(m_window.get());
    m_elsewhere->setGeometry(0, 300, 200, 30);
    m_grid = new EntryGrid(*m_table, *m_errors, m_window.get());
    m_grid->setMarks(m_marks.get());
    m_grid->setGeometry(0, 0, 420, 260);
    m_view = new TableLikeGrid(*m_table, *m_grid, m_window.get());
    m_view->setGeometry(440, 0, 420, 260);
    // The window must be shown and active before the screen is grabbed or focus is set; the test
    // stops here if it never becomes active.
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Neither view has the keyboard, so the caret that blinks is not in either view.
    m_elsewhere->setFocus();
}

// Runs after each test function and data row, and undoes what the accessibility tests set up.
void TestGridPicture::cleanup()
{
    // The handler is removed and the lists cleared first, because eventsOf points at lists local
    // to a test function that has already returned.
    QAccessible::installUpdateHandler(nullptr);
    eventsOf[0] = eventsOf[1] = nullptr;
    // Accessibility is turned off again, so the next test starts with no accessible interfaces
    // active unless it asks for them.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    // The window goes first, because the grid and the view hold references to the objects reset
    // after it.
    m_window.reset();
    m_marks.reset();
    m_table.reset();
    m_errors.reset();
    m_dialogs.reset();
}

// A step of GridSteps on the grid, or one taken by both views:
//   load:ROWS        a file of that many entries read
//   clear            the table emptied, as New does
//   wheel:NOTCHES    the mouse wheel turned over the rows (down: negative)
//   keywidth:PIXELS  the key column's border dragged there
//   size:WIDTH,HEIGHT
//   fitkey           a double-click on the key column's border, which fits
//                    the column to its cells
//   replace:FIRST    the text of every entry from FIRST on changed in one
//                    step, as Replace all does
//   nomarks          the game's marks taken away (whose changes draw the
//                    whole grid again)
void TestGridPicture::act(const QString &step)
{
    // Everything after the first colon, e.g. "400,150" for "size:400,150"; the argument is empty
    // for steps with no colon.
    const QString argument = step.section(u':', 1);
    if (step.startsWith(QLatin1String("load:"))) {
        // The table is cleared before loading so the new file replaces the old rows instead of
        // joining them.
        m_table->clear();
        FxtReader::load(fileOfRows(argument.toInt()), *m_table, QStringLiteral("grid.fxt"));
    } else if (step == QLatin1String("clear")) {
        m_table->clear();
    } else if (step.startsWith(QLatin1String("wheel:"))) {
        // The same wheel event goes to the centre of each viewport, with 120 units of angle delta
        // per notch.
        for (QAbstractItemView *view :
             {static_cast<QAbstractItemView *>(m_grid), static_cast<QAbstractItemView *>(m_view)}) {
            const QPointF at(view->viewport()->width() / 2, view->viewport()->height() / 2);
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(),
                              QPoint(0, 120 * argument.toInt()), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        }
    } else if (step.startsWith(QLatin1String("keywidth:"))) {
        // resizeSection emits sectionResized, so the table view also refits its text column
        // through the connection made in its constructor.
        m_grid->horizontalHeader()->resizeSection(EntryTable::KeyColumn, argument.toInt());
        m_view->horizontalHeader()->resizeSection(EntryTable::KeyColumn, argument.toInt());
    } else if (step == QLatin1String("fitkey")) {
        // The width is recorded first, so the check below can prove the double-click actually
        // changed the column.
        const int before = m_view->columnWidth(EntryTable::KeyColumn);
        for (QHeaderView *titles : {m_grid->horizontalHeader(), m_view->horizontalHeader()}) {
            // The click lands on the last pixel of the key section, halfway down the header, where
            // the header's resize handle for that section lies.
            const QPoint border(titles->sectionViewportPosition(EntryTable::KeyColumn) +
                                    titles->sectionSize(EntryTable::KeyColumn) - 1,
                                titles->height() / 2);
            QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, border);
        }
        QVERIFY(m_view->columnWidth(EntryTable::KeyColumn) != before);
        QCOMPARE(m_grid->columnWidth(EntryTable::KeyColumn),
                 m_view->columnWidth(EntryTable::KeyColumn));
    } else if (step == QLatin1String("nomarks")) {
        // The table view's delegate asks the grid for its marks, so that view is repainted by hand
        // to drop them as well.
        m_grid->setMarks(nullptr);
        m_view->viewport()->update(); // its delegate asks the grid for the marks
    } else if (step.startsWith(QLatin1String("replace:"))) {
        // Builds one edit per row from FIRST to the last entry; setCells applies them all in one
        // call, and its error callback ignores every error.
        std::vector<EntryTable::CellEdit> edits;
        for (int row = argument.toInt(); row < m_table->entryCount(); ++row)
            edits.push_back({row, EntryTable::TextColumn, "replaced " + QByteArray::number(row)});
        m_table->setCells(edits, [](const EntryTable::CellEdit &, const DocumentError &) {});
    } else if (step.startsWith(QLatin1String("size:"))) {
        const QStringList size = argument.split(u',');
        // Both views get the same size, so their pictures stay comparable.
        m_grid->resize(size[0].toInt(), size[1].toInt());
        m_view->resize(size[0].toInt(), size[1].toInt());
    } else {
        // Every other step goes to GridSteps on the grid alone; a false return fails the test with
        // the step's text. The table view catches up through follow() below.
        QVERIFY2(GridSteps::act(*m_grid, step), qPrintable(step));
    }
    // The view follows, and focus goes back to the line edit elsewhere, after every step,
    // including the steps that both views took.
    m_view->follow(*m_grid);
    m_elsewhere->setFocus();
    // As the event loop would between two user actions: the views lay out
    // and paint (a scroll bar shown resizes the viewport, which is laid out
    // and painted again); the grid's editor places its marks in its new
    // size.
    QTest::qWait(20);
    // A second follow copies the grid's editor after it has been laid out in its new size, so the
    // copied label places are the final ones.
    m_view->follow(*m_grid);
    QTest::qWait(20);
}

void TestGridPicture::compare(const QString &after)
{
    const auto where = [&](const char *what) {
        return qPrintable(QStringLiteral("%1 after %2").arg(QLatin1String(what), after));
    };
    // For each orientation, the grid's scroll bar must match the table view's in value, maximum,
    // page step, single step and visibility.
    for (Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        const QScrollBar *mine = orientation == Qt::Vertical ? m_grid->verticalScrollBar()
                                                             : m_grid->horizontalScrollBar();
        const QScrollBar *table = orientation == Qt::Vertical ? m_view->verticalScrollBar()
                                                              : m_view->horizontalScrollBar();
        QVERIFY2(mine->value() == table->value() && mine->maximum() == table->maximum() &&
                     mine->pageStep() == table->pageStep() &&
                     mine->singleStep() == table->singleStep() &&
                     mine->isVisible() == table->isVisible(),
                 where(orientation == Qt::Vertical ? "the vertical scroll bar"
                                                   : "the horizontal scroll bar"));
    }
    // The title row must be scrolled by the same horizontal offset as the rows.
    QCOMPARE(m_grid->horizontalHeader()->offset(), m_view->horizontalHeader()->offset());
    const QModelIndex cell = m_view->currentIndex();
    // The grid must have an editor after every step; the geometry and visibility checks below
    // compare it with the table view's persistent editor.
    QVERIFY2(m_grid->cellEditor(), where("the grid's editor"));
    QCOMPARE(m_grid->cellEditor()->geometry(), m_view->indexWidget(cell)->geometry());
    QCOMPARE(m_grid->cellEditor()->isVisible(), m_view->indexWidget(cell)->isVisible());
    QCOMPARE(m_grid->visualRect(m_grid->currentIndex()), m_view->visualRect(cell));

    // What reached the screen, painted in parts as the views scrolled and
    // changed, then each view drawn whole.
    const QSize size = m_grid->size();
    // grabWindow takes what is actually on the screen, built up by partial repaints; grab() below
    // renders each view whole, so both kinds of painting are checked.
    const QPixmap screen = m_window->screen()->grabWindow(m_window->winId());
    const QImage shownGrid = screen.copy(QRect(m_grid->pos(), size)).toImage();
    const QImage shownView = screen.copy(QRect(m_view->pos(), size)).toImage();
    const QImage drawnGrid = m_grid->grab().toImage();
    const QImage drawnView = m_view->grab().toImage();
    // Each pair is skipped when its images are equal; otherwise all four images are saved and the
    // test fails.
    for (const auto &[mine, table, what, name] :
         {std::tuple(shownGrid, shownView, "on the screen", "screen"),
          std::tuple(drawnGrid, drawnView, "drawn whole", "whole")}) {
        if (mine == table)
            continue;
        // Spaces in the data tag become dashes in the file name, e.g.
        // "gridpicture-the-end-of-the-file-screen-grid.png" in the temporary directory.
        const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
        const QString stem = QDir::temp().filePath(
            QStringLiteral("gridpicture-%1-%2").arg(tag, QLatin1String(name)));
        mine.save(stem + QStringLiteral("-grid.png"));
        table.save(stem + QStringLiteral("-table.png"));
        drawnGrid.save(stem + QStringLiteral("-gridwhole.png"));
        drawnView.save(stem + QStringLiteral("-tablewhole.png"));
        QPoint first(-1, -1);
        // Scans row by row and stops at the first differing pixel; the outer loop ends once
        // first.x() is set.
        for (int y = 0; y < mine.height() && first.x() < 0; ++y) {
            for (int x = 0; x < mine.width(); ++x) {
                if (mine.pixel(x, y) != table.pixel(x, y)) {
                    first = QPoint(x, y);
                    break;
                }
            }
        }
        // QFAIL returns from compare(), so when both pairs differ only the first is reported.
        QFAIL(qPrintable(QStringLiteral("the pictures differ %1 after %2, first at (%3, %4); "
                                        "saved as %5-*.png")
                             .arg(QLatin1String(what), after)
                             .arg(first.x())
                             .arg(first.y())
                             .arg(stem)));
    }
}

void TestGridPicture::looksAsTheTableView_data()
{
    // Each step is one word in the format act() reads; steps act() does not handle itself go to
    // GridSteps.
    QTest::addColumn<QString>("script"); // steps separated by blanks

    // The 300-row file of fileOfRows, with its three special rows at the top.
    QTest::newRow("the top of a file, marks and a long cell in sight") << "load:300";
    QTest::newRow("the key cell current") << "load:300 click:2,0";
    QTest::newRow("a row below the window made current") << "load:300 click:5,1 Down Down "
                                                            "Down Down Down Down Down Down Down "
                                                            "Down Down Down Down Down Down";
    QTest::newRow("scrolled to the middle by pages") << "load:300 PgDown PgDown PgDown";
    QTest::newRow("back up by pages") << "load:300 Ctrl+Down PgUp PgUp";
    QTest::newRow("the end of the file") << "load:300 Ctrl+Down";
    QTest::newRow("the end, then up past the top of the window")
        << "load:300 Ctrl+Down Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up";
    QTest::newRow("the wheel down and up") << "load:300 wheel:-3 wheel:-5 wheel:2";
    QTest::newRow("the wheel past the end") << "load:300 wheel:-200";
    QTest::newRow("the wheel with the current row out of sight") << "load:300 Ctrl+Down wheel:30";
    QTest::newRow("a narrow key column") << "load:300 keywidth:30";
    QTest::newRow("no key column") << "load:300 keywidth:0";
    QTest::newRow("a wide key column, the text current") << "load:300 keywidth:380";
    QTest::newRow("a key column wider than the window") << "load:300 keywidth:700";
    QTest::newRow("a key column wider than the window, the key current")
        << "load:300 keywidth:700 click:3,0";
    QTest::newRow("a key column wider than the window, back to the text")
        << "load:300 keywidth:700 click:3,0 Right";
    QTest::newRow("the key column narrowed again") << "load:300 keywidth:700 keywidth:60";
    QTest::newRow("the key column fitted to its cells") << "load:300 fitkey";
    QTest::newRow("the key column fitted, the key current") << "load:300 click:3,0 fitkey";
    QTest::newRow("the key column fitted at the end") << "load:300 Ctrl+Down fitkey";
    // The middle dot keeps the text one word, because scripts are split at blanks.
    QTest::newRow("typing into a cell") << "load:300 click:6,1 type:new·words";
    QTest::newRow("all texts replaced, the top in sight") << "load:300 nomarks replace:3";
    QTest::newRow("all texts replaced, the end in sight") << "load:300 nomarks Ctrl+Down replace:3";
    QTest::newRow("texts replaced below the window") << "load:300 nomarks replace:100";
    QTest::newRow("a few texts replaced") << "load:300 nomarks Ctrl+Down replace:297";
    QTest::newRow("an entry added at the end") << "load:300 Ctrl+Down type:more Down type:K";
    QTest::newRow("the last entry deleted at the end") << "load:300 Ctrl+Down Ctrl+Delete";
    QTest::newRow("an entry inserted in the middle") << "load:300 PgDown PgDown Insert type:K";
    QTest::newRow("a smaller window at the end") << "load:300 Ctrl+Down size:400,150";
    QTest::newRow("a larger window at the end") << "load:300 Ctrl+Down size:420,400";
    QTest::newRow("a window too small for a row") << "load:300 PgDown size:420,30";
    QTest::newRow("a file of fewer rows than the window") << "load:5";
    QTest::newRow("the empty table's one blank row") << "load:300 clear";
    QTest::newRow("typing into the empty table") << "clear type:Hello";
}

// Steps are taken one at a time and compared after each, with the steps done so far named in any
// message.
void TestGridPicture::looksAsTheTableView()
{
    QFETCH(QString, script);
    QString done;
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        act(step);
        done += (done.isEmpty() ? QString() : QStringLiteral(" ")) + step;
        compare(done);
        // A failure inside act() or compare() returns only from that function, so the loop checks
        // for it and stops at the first failing step.
        if (QTest::currentTestFailed())
            return;
    }
}

// Assistive tools see the grid as the table view: a table of the same
// children, numbered alike, with the same names, places and states, asked
// for after each step (the children a tool keeps move with the rows), and
// the same events sent about each.
void TestGridPicture::accessibleAsTheTableView_data()
{
    // Steps in the same form as for looksAsTheTableView.
    QTest::addColumn<QString>("script");

    QTest::newRow("the top of a file") << "load:300";
    QTest::newRow("a row below made current") << "load:300 click:5,1 Down Down Down Down "
                                                 "Down Down Down Down Down Down Down Down";
    QTest::newRow("the key cell current, then the end") << "load:300 click:2,0 Ctrl+Down";
    QTest::newRow("scrolled by pages and back") << "load:300 PgDown PgDown PgUp";
    QTest::newRow("an entry inserted in the middle") << "load:300 PgDown Insert type:K";
    QTest::newRow("entries deleted") << "load:300 click:4,1 Ctrl+Delete Ctrl+Delete";
    QTest::newRow("the last entry deleted") << "load:300 Ctrl+Down Ctrl+Delete";
    QTest::newRow("an entry added at the end") << "load:300 Ctrl+Down type:more Down type:K";
    QTest::newRow("a new file read") << "load:300 PgDown load:40";
    QTest::newRow("the empty table's one blank row") << "load:300 clear";
    QTest::newRow("typing into the empty table") << "clear type:Hello";
    QTest::newRow("the key column wider than the window") << "load:300 keywidth:700 click:3,0";
}

// The platform's accessibility is switched on so that interfaces and events exist, and events are
// recorded per view for the whole script.
void TestGridPicture::accessibleAsTheTableView()
{
    QFETCH(QString, script);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QVERIFY(QAccessible::isActive());
    QStringList gridEvents;
    QStringList viewEvents;
    eventsOf[0] = &gridEvents;
    eventsOf[1] = &viewEvents;
    eventSources[0] = m_grid;
    eventSources[1] = m_view;
    QAccessible::installUpdateHandler(recordEvent);
    QString done;
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts)) {
        act(step);
        done += (done.isEmpty() ? QString() : QStringLiteral(" ")) + step;
        // The model's changes come alike. The grid sets its current cell
        // again after rows go or a reset, the table view only when it
        // follows: what the grid tells last is the cell current in both.
        const QString events = QStringLiteral("events after %1:\n grid: %2\n table view: %3")
                                   .arg(done, gridEvents.join(QStringLiteral("; ")),
                                        viewEvents.join(QStringLiteral("; ")));
        // The model-change lines of the two views must match exactly, in order.
        const QRegularExpression model(QStringLiteral("^model"));
        QVERIFY2(gridEvents.filter(model) == viewEvents.filter(model), qPrintable(events));
        const QModelIndex current = m_view->currentIndex();
        // The expected child index counts the titles row and a row-title column, three children
        // per row with two columns. Example: row 0, column 1 gives (0 + 1) * 3 + 1 + 1 = 5.
        const QString focus =
            QStringLiteral("focus child %1").arg((current.row() + 1) * 3 + current.column() + 1);
        const QStringList gridFocus =
            gridEvents.filter(QRegularExpression(QStringLiteral("^focus")));
        const QStringList viewFocus =
            viewEvents.filter(QRegularExpression(QStringLiteral("^focus")));
        // The grid may send more focus events than the table view, but the last one it sends must
        // name the cell that is current in both views.
        QVERIFY2(gridFocus.size() >= viewFocus.size(), qPrintable(events));
        QVERIFY2(gridFocus.isEmpty() || gridFocus.last() == focus, qPrintable(events));
        // The lists are cleared, so each step's events are checked on their own.
        gridEvents.clear();
        viewEvents.clear();
        // The accessible trees are compared after the events, in the state the step left.
        compareAccessible(done);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestGridPicture::compareAccessible(const QString &after)
{
    QAccessibleInterface *mine = QAccessible::queryAccessibleInterface(m_grid);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(m_view);
    QVERIFY(mine && table);
    QVERIFY(mine->tableInterface() && table->tableInterface());
    const auto where = [&](const QString &what) {
        return qPrintable(QStringLiteral("%1 after %2").arg(what, after));
    };
    QCOMPARE(mine->role(), table->role());
    QCOMPARE(mine->state(), table->state());
    QCOMPARE(mine->childCount(), table->childCount());
    // Both views have the same parent object, the window, and the grid's interface must appear
    // among that parent's children.
    QCOMPARE(mine->parent()->object(), table->parent()->object());
    QVERIFY(mine->parent()->indexOfChild(mine) >= 0);
    QCOMPARE(mine->rect().size(), table->rect().size());
    QAccessibleTableInterface *mineCells = mine->tableInterface();
    QAccessibleTableInterface *tableCells = table->tableInterface();
    QCOMPARE(mineCells->rowCount(), tableCells->rowCount());
    QCOMPARE(mineCells->columnCount(), tableCells->columnCount());
    QCOMPARE(mineCells->selectedCellCount(), tableCells->selectedCellCount());
    QCOMPARE(mineCells->selectedRows(), tableCells->selectedRows());
    QCOMPARE(mineCells->selectedColumns(), tableCells->selectedColumns());
    const auto describeAll = [](const QList<QAccessibleInterface *> &cells) {
        QStringList described;
        for (QAccessibleInterface *cell : cells)
            described.append(describe(cell));
        return described;
    };
    QCOMPARE(describeAll(mineCells->selectedCells()), describeAll(tableCells->selectedCells()));
    const int rows = tableCells->rowCount();
    const int columns = tableCells->columnCount();
    for (int column = 0; column < columns; ++column)
        QCOMPARE(mineCells->columnDescription(column), tableCells->columnDescription(column));

    // The titles' row, the rows in sight and around them, the first and the
    // last.
    QList<int> shown = {-1, 0, rows - 1};
    const int top = m_view->rowAt(0);
    for (int row = std::max(0, top - 2); row < std::min(rows, top + 14); ++row)
        shown.append(row);
    const QPoint mineAt = m_grid->mapToGlobal(QPoint(0, 0));
    const QPoint tableAt = m_view->mapToGlobal(QPoint(0, 0));
    for (const int row : std::as_const(shown)) {
        for (int column = -1; column < columns; ++column) {
            // Children are numbered row by row, with row -1 the titles and column -1 the row
            // titles. Example: row 2, column 1 with two columns gives 3 * 3 + 2 = 11; row -1,
            // column -1 gives 0.
            const int index = (row + 1) * (columns + 1) + column + 1;
            QAccessibleInterface *mineChild = mine->child(index);
            QAccessibleInterface *tableChild = table->child(index);
            const QString child =
                QStringLiteral("child %1 (row %2, column %3)").arg(index).arg(row).arg(column);
            QVERIFY2(mineChild && tableChild, where(child));
            QVERIFY2(describe(mineChild) == describe(tableChild),
                     where(child + QStringLiteral(": ") + describe(mineChild) +
                           QStringLiteral(" where the table view's is ") + describe(tableChild)));
            // The child must survive a round trip: its index maps back to it, asking again gives
            // the same interface, and its parent is the grid's interface.
            QVERIFY2(mine->indexOfChild(mineChild) == index, where(child));
            QVERIFY2(mine->child(index) == mineChild, where(child + QStringLiteral(" again")));
            QVERIFY2(mineChild->parent() == mine, where(child + QStringLiteral("'s parent")));
            // The view shows no row titles, the table view hides its own.
            if (mineChild->role() == QAccessible::Cell ||
                mineChild->role() == QAccessible::ColumnHeader) {
                // Each rectangle is moved by its own view's origin on the screen, so the 440-pixel
                // offset between the views drops out.
                QVERIFY2(mineChild->rect().translated(-mineAt) ==
                             tableChild->rect().translated(-tableAt),
                         where(child + QStringLiteral("'s place")));
            }
            if (row >= 0 && column >= 0) {
                QVERIFY2(mineCells->cellAt(row, column) == mineChild, where(child));
                const QRect place = mineChild->rect();
                // childAt is checked only for cells that have a place and whose centre lies inside
                // the grid.
                if (!place.isEmpty() && m_grid->rect().contains(place.center() - mineAt)) {
                    QVERIFY2(mine->childAt(place.center().x(), place.center().y()) == mineChild,
                             where(child + QStringLiteral(" at its place")));
                }
            }
        }
    }
    // The index one past the last child must give no interface.
    QCOMPARE(mine->child(mine->childCount()), nullptr);
}

// A tool that kept the cells of rows that went finds them gone or invalid,
// never answering for the rows that took their places; the cells of the
// rows that stay move with them.
void TestGridPicture::removedRowsLeaveNoCell_data()
{
    QTest::addColumn<QString>("script");
    // The rows counted in the 60-row file that is loaded first.
    QTest::addColumn<int>("firstGone"); // the rows from here, in the file read first
    QTest::addColumn<int>("lastGone");  // to here went

    QTest::newRow("two entries deleted") << "click:4,1 Ctrl+Delete Ctrl+Delete" << 3 << 4;
    QTest::newRow("the last entry deleted") << "Ctrl+Down Ctrl+Delete" << 59 << 59;
    // A new file of 30 rows replaces all 60 rows, so every kept cell counts as gone.
    QTest::newRow("a new file read") << "load:30" << 0 << 59;
    QTest::newRow("the table emptied") << "clear" << 0 << 59;
}

// Loads 60 rows, keeps the id and name of each of the 120 cells, runs the script, and then looks
// each kept cell up again by its id.
void TestGridPicture::removedRowsLeaveNoCell()
{
    QFETCH(QString, script);
    QFETCH(int, firstGone);
    QFETCH(int, lastGone);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    act(QStringLiteral("load:60"));
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(m_grid);
    QVERIFY(grid && grid->tableInterface());
    struct Kept
    {
        int row;
        int column;
        // The id is later passed to QAccessible::accessibleInterface to find the same interface
        // after the step.
        QAccessible::Id id;
        QString name;
    };
    std::vector<Kept> kept;
    for (int row = 0; row < 60; ++row) {
        for (int column = 0; column < 2; ++column) {
            QAccessibleInterface *cell = grid->tableInterface()->cellAt(row, column);
            QVERIFY(cell);
            kept.push_back(
                {row, column, QAccessible::uniqueId(cell), cell->text(QAccessible::Name)});
        }
    }
    for (const QString &step : script.split(u' ', Qt::SkipEmptyParts))
        act(step);
    // Kept rows below the removed range move up by its size. Example: with rows 3 to 4 gone, gone
    // = 2, so kept row 10 is now row 8 and child (8 + 1) * 3 + column + 1.
    const int gone = lastGone - firstGone + 1;
    for (const Kept &cell : kept) {
        QAccessibleInterface *now = QAccessible::accessibleInterface(cell.id);
        const QString what =
            QStringLiteral("the cell kept at %1,%2").arg(cell.row).arg(cell.column);
        if (cell.row >= firstGone && cell.row <= lastGone) {
            QVERIFY2(!now || !now->isValid(), qPrintable(what));
            continue;
        }
        QVERIFY2(now && now->isValid(), qPrintable(what));
        const int row = cell.row > lastGone ? cell.row - gone : cell.row;
        QCOMPARE(now->tableCellInterface()->rowIndex(), row);
        QCOMPARE(now->text(QAccessible::Name), cell.name);
        QCOMPARE(grid->tableInterface()->cellAt(row, cell.column), now);
        // The moved cell must also be found again through cellAt and by its child index, not just
        // by its id.
        QCOMPARE(grid->indexOfChild(now), (row + 1) * 3 + cell.column + 1);
    }
}

// What assistive tools select, row by row, column by column or cell by
// cell, in every selection mode and behaviour, as they would in the table
// view: what each call gives, and what is selected after it.
void TestGridPicture::selectsAsTheTableView_data()
{
    // Mode and behaviour travel as ints and are cast back to their enums in selectsAsTheTableView.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("behavior");
    const std::pair<QAbstractItemView::SelectionMode, const char *> modes[] = {
        {QAbstractItemView::NoSelection, "none"},
        {QAbstractItemView::SingleSelection, "single"},
        {QAbstractItemView::MultiSelection, "multi"},
        {QAbstractItemView::ExtendedSelection, "extended"},
        {QAbstractItemView::ContiguousSelection, "contiguous"},
    };
    const std::pair<QAbstractItemView::SelectionBehavior, const char *> behaviors[] = {
        {QAbstractItemView::SelectItems, "cells"},
        {QAbstractItemView::SelectRows, "rows"},
        {QAbstractItemView::SelectColumns, "columns"},
    };
    // Five modes times three behaviours, less the one pair left out, gives fourteen rows.
    for (const auto &[mode, modeName] : modes) {
        for (const auto &[behavior, behaviorName] : behaviors) {
            // Left out: a single selection of whole columns, where the table
            // view's table lets a column next to the selected one join it
            // (its single selection of columns goes on into the contiguous
            // one's rule); the grid's keeps one, as its rows do in both.
            if (mode == QAbstractItemView::SingleSelection &&
                behavior == QAbstractItemView::SelectColumns)
                continue;
            QTest::newRow(
                qPrintable(QStringLiteral("%1 selection of %2")
                               .arg(QLatin1String(modeName), QLatin1String(behaviorName))))
                << int(mode) << int(behavior);
        }
    }
}

// Runs one sequence of accessible selection calls on both views, set to the same mode and
// behaviour, over a six-row table.
void TestGridPicture::selectsAsTheTableView()
{
    QFETCH(int, mode);
    QFETCH(int, behavior);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    act(QStringLiteral("load:6"));
    QAbstractItemView *const views[] = {m_grid, m_view};
    for (QAbstractItemView *view : views) {
        view->setSelectionMode(QAbstractItemView::SelectionMode(mode));
        view->setSelectionBehavior(QAbstractItemView::SelectionBehavior(behavior));
        // Both views start with nothing selected, so the current cell set by loading does not
        // count.
        view->clearSelection();
    }
    // The selected cells as sorted "row,column" pairs, so the order the selection model reports
    // them in does not matter.
    const auto selected = [](QAbstractItemView *view) {
        QStringList cells;
        for (const QModelIndex &index : view->selectionModel()->selectedIndexes())
            cells.append(QStringLiteral("%1,%2").arg(index.row()).arg(index.column()));
        cells.sort();
        return cells.join(u' ');
    };
    // A step on one view's table: what its call gave.
    const auto take = [](QAbstractItemView *view, const QString &step) {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface *cells = table ? table->tableInterface() : nullptr;
        if (!cells)
            return QStringLiteral("no table");
        const QString what = step.section(u':', 0, 0);
        // Example: "toggle:3,1" gives at = 3, and the column read below is 1; for "row:4" at is 4.
        const int at = step.section(u':', 1, 1).section(u',', 0, 0).toInt();
        // Each selection call's boolean result is returned as "0" or "1", so the two views'
        // results can be compared as text.
        if (what == QLatin1String("row"))
            return QString::number(cells->selectRow(at));
        if (what == QLatin1String("column"))
            return QString::number(cells->selectColumn(at));
        if (what == QLatin1String("unrow"))
            return QString::number(cells->unselectRow(at));
        if (what == QLatin1String("uncolumn"))
            return QString::number(cells->unselectColumn(at));
        // toggle:ROW,COLUMN, the cell's own action
        const int column = step.section(u',', 1, 1).toInt();
        // A toggle step uses the cell's own toggle action rather than a table call; a cell without
        // an action interface is reported as such.
        QAccessibleInterface *cell = cells->cellAt(at, column);
        if (!cell || !cell->actionInterface())
            return QStringLiteral("no cell action");
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        return QStringLiteral("toggled");
    };
    // The steps include rows and columns beyond the six-row, two-column table (row:9, column:5),
    // and toggles that undo earlier toggles.
    const QStringList steps = {
        "row:1",      "row:2",      "row:4",      "column:0",   "unrow:2",    "row:3",
        "uncolumn:0", "row:0",      "column:1",   "unrow:0",    "unrow:1",    "uncolumn:1",
        "toggle:3,1", "toggle:3,1", "toggle:0,0", "toggle:5,0", "toggle:0,0", "row:9",
        "column:5",   "unrow:9",    "toggle:2,1", "row:2",      "unrow:2",
    };
    QString done;
    for (const QString &step : steps) {
        // done starts with a blank, which is why the message reads "after%1" with no space of its
        // own.
        done += u' ' + step;
        const QString gridGave = take(m_grid, step);
        const QString viewGave = take(m_view, step);
        // The two calls must give the same result, and afterwards both views must have the same
        // cells selected.
        QVERIFY2(gridGave == viewGave, qPrintable(QStringLiteral("after%1: the grid gave %2, "
                                                                 "the table view %3")
                                                      .arg(done, gridGave, viewGave)));
        QVERIFY2(selected(m_grid) == selected(m_view),
                 qPrintable(QStringLiteral("after%1: the grid has %2 selected, the table view %3")
                                .arg(done, selected(m_grid), selected(m_view))));
    }
}

QTEST_MAIN(TestGridPicture)
#include "tst_gridpicture.moc"
