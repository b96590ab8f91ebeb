#include "entrygrid.h"

#include "codepage.h"
#include "documenterror.h"
#include "entrygriddelegate.h"
#include "entrygridheader.h"
#include "entrygridmodel.h"
#include "entryrules.h"
#include "entrytable.h"
#include "errorreport.h"
#include "gamemarkglyph.h"
#include "gamemarks.h"
#include "keyboardconventions.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSemaphore>
#include <QThreadPool>
#include <QToolTip>

#include <memory>
#include <utility>

namespace glossmere {

namespace {

// The toolkit's painter splits a large fill or image conversion among the
// threads of the global pool and waits until every part is done. The pool
// starts a thread when a part finds none idle and ends one idle for half a
// minute; a thread that cannot start (where memory is short) takes its part
// with it, and the window waits for ever. So every thread of the pool is
// started once, while memory is plenty, and kept: no paint after has to
// start one.
void keepPaintingThreads()
{
    static const bool started = [] {
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->setExpiryTimeout(-1);
        // Each part holds its thread until all have one. Shared: a part
        // whose thread did not start is never run, and is not waited for.
        const int count = pool->maxThreadCount();
        const auto gate = std::make_shared<std::pair<QSemaphore, QSemaphore>>();
        for (int i = 0; i < count; ++i) {
            pool->start([gate] {
                gate->first.release();
                gate->second.acquire();
            });
        }
        const bool all = gate->first.tryAcquire(count, 2000);
        gate->second.release(count);
        return all;
    }();
    Q_UNUSED(started);
}

} // namespace

EntryGrid::EntryGrid(EntryTable &table, ErrorReport &errors, QWidget *parent)
    : FixedRowTableView(defaultRowHeight, new EntryGridHeader(defaultRowHeight, nullptr), parent),
      m_table(table), m_errors(errors)
{
    keepPaintingThreads();
    setItemDelegate(new EntryGridDelegate(*this));
    m_model = new EntryGridModel(table, this);
    setModel(m_model);
    setEditTriggers(NoEditTriggers); // the grid opens its one editor itself
    setSelectionMode(SingleSelection);
    setTabKeyNavigation(false);
    // The cell editor has the focus; the view itself never takes it (it would
    // move its current index to the first cell when it does).
    setFocusPolicy(Qt::NoFocus);

    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setSectionsMovable(false);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setMinimumSectionSize(0);
    titles->setSectionResizeMode(EntryTable::KeyColumn, QHeaderView::Interactive);
    titles->setSectionResizeMode(EntryTable::TextColumn, QHeaderView::Fixed);
    titles->setFixedHeight(defaultRowHeight);
    setColumnWidth(EntryTable::KeyColumn, defaultKeyColumnWidth);
    connect(titles, &QHeaderView::sectionResized, this, [this](int section) {
        if (section == EntryTable::KeyColumn)
            fitTextColumn();
    });

    // The table's current row is the grid's: follow it after every change
    // of the table, whatever the view made of its own current index.
    connect(&table, &EntryTable::currentRowChanged, this, &EntryGrid::tableMovedCurrentRow);
    table.setRoomNeeded(viewBytesPerRow, headroomBytes);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &EntryGrid::showCurrentCell);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &EntryGrid::showCurrentCell);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_resetting = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_resetting = false;
        showCurrentCell();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &EntryGrid::tableRowsChanged);
    showCurrentCell();
}

void EntryGrid::deleteCurrentRow()
{
    const int row = m_table.currentRow();
    const bool blank = m_table.isEmpty() || m_table.isBlank(row);
    // The history keeps a copy of the entry, of a text of tens of megabytes
    // too.
    m_table.ensureRoomForStep(
        blank ? 0 : std::size_t(m_table.keyOf(row).size() + m_table.textOf(row).size()));
    m_table.deleteRow(row);
    m_heldBack = false;
    if (!blank)
        emit userEdited();
}

// ---- the cell editor ----------------------------------------------------

void EntryGrid::prepareEditor(QLineEdit *editor, const QModelIndex &index)
{
    // A visit to a cell begins: what is typed in it is one step to undo.
    m_table.history().seal();
    m_editor = editor;
    m_editorIndex = index;
    fillEditor(index);
    // Typing into a cell just entered replaces its text; a cell shown in
    // part shows its beginning.
    if (!m_partial)
        editor->selectAll();
    editor->installEventFilter(this);
    // textChanged, not textEdited: the editor's own undo and redo (Ctrl+Z,
    // Ctrl+Y, Alt+Backspace, its context menu) change the text without
    // textEdited, and the table would miss those changes.
    connect(editor, &QLineEdit::textChanged, this, &EntryGrid::editorTextEdited);
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused == this || isAncestorOf(focused))
        editor->setFocus();
}

// Puts the cell's content in the editor as what the visit starts from. A
// cell too long to edit shows its beginning, read-only, with a note; its
// whole text is never decoded: it stays as it is in the table.
void EntryGrid::fillEditor(const QModelIndex &index)
{
    const QByteArrayView bytes = EntryGridDelegate::cellBytes(m_table, index);
    m_partial = bytes.size() > EntryGridDelegate::longestEditable;
    m_originalText = m_partial ? CodePage::decode(bytes.first(EntryGridModel::longestDrawn))
                               : index.data(Qt::EditRole).toString();
    m_editorText = m_originalText;
    m_heldBack = false;
    m_editor->setReadOnly(m_partial);
    m_editor->setText(m_originalText);
    if (m_partial)
        m_editor->setCursorPosition(0); // the beginning is what it shows
    // The editor covers the marks of the cell: it says the same.
    const bool keyless = EntryGridDelegate::isKeylessText(m_table, index);
    m_editor->setPlaceholderText(keyless ? EntryGridDelegate::keylessMark() : QString());
    QString tip = keyless ? EntryGridDelegate::keylessTip() : QString();
    if (m_partial)
        tip = EntryGridDelegate::longCellTip(bytes.size());
    // The game's reason for a mark is worded when the tip is shown (see
    // eventFilter()): it changes as the cell is typed into.
    m_editor->setToolTip(tip);
    if (m_partial && !m_partNote) {
        m_partNote = new QLabel(m_editor);
        m_partNote->setObjectName(QStringLiteral("partNote"));
        QFont italic = m_partNote->font();
        italic.setItalic(true);
        m_partNote->setFont(italic);
        m_partNote->setAutoFillBackground(true);
        m_partNote->setForegroundRole(QPalette::PlaceholderText);
    }
    if (m_partNote) {
        m_partNote->setVisible(m_partial);
        m_partNote->setText(m_partial ? EntryGridDelegate::longCellMark(bytes.size()) : QString());
        m_partNote->setToolTip(tip);
    }
    showEditorMark();
}

void EntryGrid::setMarks(GameMarks *marks)
{
    if (m_marks)
        disconnect(m_marks, nullptr, this, nullptr);
    m_marks = marks;
    if (m_marks) {
        connect(m_marks, &GameMarks::marksChanged, this, [this] {
            viewport()->update();
            showEditorMark();
        });
    }
    viewport()->update();
    showEditorMark();
}

// The key cell's mark is drawn under the editor while it is on that cell:
// the editor shows it instead, as it stands for what is being typed. A key
// held back (one another entry has) is marked as it would be.
void EntryGrid::showEditorMark()
{
    if (!m_editor)
        return;
    GameMarks::Mark mark = GameMarks::Mark::None;
    const int row = m_table.currentRow();
    if (m_marks && m_column == EntryTable::KeyColumn && !m_partial) {
        if (m_heldBack) {
            const QByteArrayView text =
                row < m_table.entryCount() ? m_table.textOf(row) : QByteArrayView();
            mark =
                m_marks
                    ->typedFinding(row, CodePage::encode(m_editorText).value_or(QByteArray()), text)
                    .mark;
        } else if (row < m_table.entryCount()) {
            mark = m_marks->markOf(row);
        }
    }
    if (mark != GameMarks::Mark::None && !m_editorMark) {
        m_editorMark = new QLabel(m_editor);
        m_editorMark->setObjectName(QStringLiteral("editorMark"));
        // Its tip is the editor's: the reason, worded when asked for.
        m_editorMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (m_editorMark) {
        m_editorMark->setVisible(mark != GameMarks::Mark::None);
        const int side = GameMarkGlyph::glyphWidth(defaultRowHeight);
        m_editorMark->setPixmap(GameMarkGlyph::pixmap(mark, side, devicePixelRatioF()));
        m_editorMark->setProperty("mark", int(mark));
    }
    placePartNote();
}

QString EntryGrid::editorMarkReason() const
{
    if (!m_marks || !m_editor || m_partial)
        return {};
    const int row = m_table.currentRow();
    if (m_heldBack) {
        const QByteArrayView text =
            row < m_table.entryCount() ? m_table.textOf(row) : QByteArrayView();
        return m_marks
            ->typedFinding(row, CodePage::encode(m_editorText).value_or(QByteArray()), text)
            .reason;
    }
    return row < m_table.entryCount() ? m_marks->findingOf(row).reason : QString();
}

// The note of a cell shown in part and the game's mark sit at the editor's
// right end, beside the text, not over it.
void EntryGrid::placePartNote()
{
    if (!m_editor)
        return;
    int margin = 0;
    if (m_partNote && m_partial) {
        const int width = m_partNote->sizeHint().width() + 6;
        m_partNote->setGeometry(std::max(0, m_editor->width() - width), 0, width,
                                m_editor->height());
        margin += width;
    }
    if (m_editorMark && !m_editorMark->isHidden()) {
        const int side = GameMarkGlyph::glyphWidth(m_editor->height());
        m_editorMark->setGeometry(std::max(0, m_editor->width() - margin - side), 0, side,
                                  m_editor->height());
        margin += side;
    }
    m_editor->setTextMargins(0, 0, margin, 0);
}

void EntryGrid::releaseEditor(QWidget *editor)
{
    if (editor != m_editor)
        return;
    editor->removeEventFilter(this);
    disconnect(m_editor, nullptr, this, nullptr);
    m_editor = nullptr;
    m_editorIndex = QPersistentModelIndex();
    m_heldBack = false;
    m_partial = false;
    m_editorMark = nullptr; // the editor's child, gone with it
}

void EntryGrid::editorTextEdited(const QString &text)
{
    // The grid's own setText() calls set m_editorText first.
    if (text == m_editorText)
        return;
    m_errors.run([&] {
        const bool key = m_column == EntryTable::KeyColumn;
        // Refuse what the file could not keep. What the cell held already
        // (read from a file) stays editable: only what this edit puts in is
        // judged.
        const QString problem = key ? EntryRules::keyEditProblem(m_editorText, text)
                                    : EntryRules::textEditProblem(m_editorText, text);
        const auto takeBack = [&] {
            const int cursor = m_editor->cursorPosition() - int(text.size() - m_editorText.size());
            m_editor->setText(m_editorText);
            m_editor->setCursorPosition(std::max(0, cursor));
        };
        if (!problem.isEmpty()) {
            takeBack();
            throw DocumentError(problem);
        }
        // The cell's bytes, the history's copy of them and the cell store's
        // growth.
        try {
            m_table.ensureRoomForStep(std::size_t(text.size()) * 4, false);
        } catch (const std::bad_alloc &) {
            takeBack();
            throw;
        }
        m_editorText = text;
        if (key && m_table.isKeyTaken(CodePage::encode(text).value_or(QByteArray()),
                                      m_table.currentRow())) {
            m_heldBack = true;
            showEditorMark();
            return;
        }
        m_heldBack = false;
        storeInCurrentCell(text);
        showEditorMark();
        emit userEdited();
    });
}

void EntryGrid::storeInCurrentCell(const QString &text)
{
    const QScopedValueRollback storing(m_storing, true);
    if (m_column == EntryTable::KeyColumn)
        m_table.setKey(m_table.currentRow(), text);
    else
        m_table.setText(m_table.currentRow(), text);
}

void EntryGrid::checkHeldBack() const
{
    if (m_heldBack)
        throw DocumentError::duplicateKey(m_editorText);
}

// ---- moving the current cell --------------------------------------------

// Makes (row, column) the current cell. A blank entry that the current
// cell leaves for another row is deleted first; moving down, the cell then
// lands on the row that took its place. Returns whether the cell changed.
bool EntryGrid::moveTo(int row, int column)
{
    row = std::clamp(row, 0, m_table.rowCount() - 1);
    const int current = m_table.currentRow();
    if (row == current && column == m_column)
        return false;
    checkHeldBack();
    if (row != current && current < m_table.entryCount() && m_table.isBlank(current)) {
        m_table.deleteRow(current);
        if (row > current)
            row -= 1;
        row = std::clamp(row, 0, m_table.rowCount() - 1);
    }
    m_column = column;
    {
        const QScopedValueRollback moving(m_movingCurrentRow, true);
        m_table.setCurrentRow(row);
    }
    showCurrentCell();
    return true;
}

// A keyboard move raises the click notification when the cell changes.
void EntryGrid::moveByKeyboard(int row, int column)
{
    if (moveTo(row, column))
        emit clicked();
}

// When the table moves the current row by itself (deleting the last row
// moves it up; clearing puts it on the first), the grid raises the click
// notification, as the grid's own move of its current row does; clearing
// does so only from grid row 3 on.
void EntryGrid::tableMovedCurrentRow(int row, int previous)
{
    showCurrentCell();
    if (m_movingCurrentRow || m_finding)
        return;
    const bool cleared = m_table.isEmpty() && row == 0;
    if (!cleared || gridRow(previous) >= 3)
        emit clicked();
}

QModelIndex EntryGrid::cellIndex(int row, int column) const
{
    return m_model->index(row, column);
}

void EntryGrid::showCurrentCell()
{
    const QModelIndex cell = cellIndex(m_table.currentRow(), m_column);
    if (currentIndex() != cell)
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    else if (!m_editor || m_editorIndex != cell)
        openPersistentEditor(cell);
}

void EntryGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    FixedRowTableView::currentChanged(current, previous);
    if (previous.isValid() && isPersistentEditorOpen(previous))
        closePersistentEditor(previous);
    // The view moves its current index by itself at times (when it gets the
    // focus, when rows go); the table's current row and the grid's column
    // stay what counts.
    if (m_resetting)
        return; // the editor opens when the reset is done
    const QModelIndex cell = cellIndex(m_table.currentRow(), m_column);
    if (cell.isValid() && current != cell) {
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
        return;
    }
    if (current.isValid())
        openPersistentEditor(current);
}

// Changes of the current row that did not come from its editor (a command
// filled the blank current entry) show in the editor too.
void EntryGrid::tableRowsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_storing || !m_editor || !m_editorIndex.isValid())
        return;
    if (m_editorIndex.row() < topLeft.row() || m_editorIndex.row() > bottomRight.row())
        return;
    fillEditor(m_editorIndex);
}

// ---- keyboard -----------------------------------------------------------

namespace {

// Which modifiers a key binding takes: none, Ctrl alone, or any.
enum class Held
{
    Nothing,
    CtrlOnly,
    CtrlShiftOnly,
    Anything
};

} // namespace

// The grid's own keys. A key with no action is taken and does nothing (Tab:
// there is no other control to move to); a binding with a condition is
// taken only while it holds (the arrows change the column only at the edge
// of the text). Every other key belongs to the cell editor.
struct EntryGrid::KeyBinding
{
    Qt::Key key;
    Held held;
    void (EntryGrid::*action)();
    bool (EntryGrid::*applies)() const = nullptr;
};

const EntryGrid::KeyBinding EntryGrid::keyBindings[] = {
    {Qt::Key_Up, Held::Nothing, &EntryGrid::keyUp},
    {Qt::Key_Up, Held::CtrlOnly, &EntryGrid::keyFirstRow},
    {Qt::Key_Down, Held::Nothing, &EntryGrid::keyDown},
    {Qt::Key_Down, Held::CtrlOnly, &EntryGrid::keyLastRow},
    {Qt::Key_PageUp, Held::Nothing, &EntryGrid::keyPageUp},
    {Qt::Key_PageDown, Held::Nothing, &EntryGrid::keyPageDown},
    {Qt::Key_Insert, Held::Nothing, &EntryGrid::keyInsert},
    {Qt::Key_Delete, Held::CtrlOnly, &EntryGrid::deleteCurrentRow},
    {Qt::Key_Z, Held::CtrlOnly, &EntryGrid::undo},
    {Qt::Key_Y, Held::CtrlOnly, &EntryGrid::redo},
    {Qt::Key_Z, Held::CtrlShiftOnly, &EntryGrid::redo},
    {Qt::Key_Escape, Held::Anything, &EntryGrid::keyEscape},
    {Qt::Key_Return, Held::Anything, &EntryGrid::keyEnter},
    {Qt::Key_Enter, Held::Anything, &EntryGrid::keyEnter},
    {Qt::Key_Tab, Held::Anything, nullptr},
    {Qt::Key_Backtab, Held::Anything, nullptr},
    {Qt::Key_Left, Held::Nothing, &EntryGrid::keyKeyColumn, &EntryGrid::caretAtLeftEdge},
    {Qt::Key_Right, Held::Nothing, &EntryGrid::keyTextColumn, &EntryGrid::caretAtRightEdge},
};

bool EntryGrid::handleKey(QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    for (const KeyBinding &binding : keyBindings) {
        if (binding.key != event->key())
            continue;
        const bool held = binding.held == Held::Anything ||
                          (binding.held == Held::Nothing && modifiers == Qt::NoModifier) ||
                          (binding.held == Held::CtrlOnly && modifiers == Qt::ControlModifier) ||
                          (binding.held == Held::CtrlShiftOnly &&
                           modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
        if (!held || (binding.applies && !(this->*binding.applies)()))
            continue;
        if (binding.action) {
            m_errors.run([&] {
                m_table.ensureRoomForStep();
                (this->*binding.action)();
            });
        }
        return true;
    }
    return false;
}

void EntryGrid::keyUp()
{
    moveByKeyboard(m_table.currentRow() - 1, m_column);
}

void EntryGrid::keyFirstRow()
{
    moveByKeyboard(0, m_column);
}

void EntryGrid::keyLastRow()
{
    moveByKeyboard(m_table.rowCount() - 1, m_column);
}

void EntryGrid::keyPageUp()
{
    moveByKeyboard(m_table.currentRow() - visibleRows(), m_column);
}

void EntryGrid::keyPageDown()
{
    moveByKeyboard(m_table.currentRow() + visibleRows(), m_column);
}

void EntryGrid::keyEnter()
{
    checkHeldBack();
}

void EntryGrid::keyKeyColumn()
{
    moveByKeyboard(m_table.currentRow(), EntryTable::KeyColumn);
}

void EntryGrid::keyTextColumn()
{
    moveByKeyboard(m_table.currentRow(), EntryTable::TextColumn);
}

// At the edge of the editor's text the arrows move to the other column.
bool EntryGrid::caretAtLeftEdge() const
{
    return m_editor && !m_editor->hasSelectedText() && m_editor->cursorPosition() == 0 &&
           m_column != EntryTable::KeyColumn;
}

bool EntryGrid::caretAtRightEdge() const
{
    return m_editor && !m_editor->hasSelectedText() &&
           m_editor->cursorPosition() == m_editor->text().size() &&
           m_column != EntryTable::TextColumn;
}

// Down on the last row adds a blank entry when that row has a key.
void EntryGrid::keyDown()
{
    const int row = m_table.currentRow();
    if (row < m_table.rowCount() - 1) {
        moveByKeyboard(row + 1, m_column);
        return;
    }
    if (m_table.keyAtRow(row).isEmpty())
        return;
    checkHeldBack();
    m_table.append(QByteArray(), QByteArray());
    moveByKeyboard(row + 1, m_column);
}

// Insert adds a blank entry before the current row when that row has a
// key; the new entry is the current row then.
void EntryGrid::keyInsert()
{
    if (m_table.keyAtRow(m_table.currentRow()).isEmpty())
        return;
    checkHeldBack();
    m_table.insert(QByteArray(), QByteArray());
}

// Escape restores the cell; with nothing to restore, a blank entry goes.
void EntryGrid::keyEscape()
{
    if (!m_editor)
        return;
    const int row = m_table.currentRow();
    if (m_partial || m_editor->text() == m_originalText) {
        if (row < m_table.entryCount() && m_table.isBlank(row))
            m_table.deleteRow(row);
        return;
    }
    // Typing stored what was typed (unless it was a key held back), so
    // giving the cell back is a change too: after a save in the middle of
    // the typing, one from what the file holds.
    const bool typingStored = !m_heldBack;
    restoreCell();
    if (typingStored)
        emit userEdited();
}

// Gives the cell back what it held when it was entered.
void EntryGrid::restoreCell()
{
    m_heldBack = false;
    m_editorText = m_originalText;
    m_editor->setText(m_originalText);
    storeInCurrentCell(m_originalText);
}

// ---- undo and redo ------------------------------------------------------

// While a cell is being typed into, its typing is the last step: undone
// through the history when it is the history's last step (redo brings it
// back), else restored as Escape restores it (a command came in between,
// or all that was typed is a key held back).
void EntryGrid::undo()
{
    const bool typing =
        m_editor && !m_partial && (m_heldBack || m_editor->text() != m_originalText);
    if (typing && !m_table.history().isOpenEditOf(m_table.currentRow(), m_column)) {
        restoreCell();
        emit userEdited();
        return;
    }
    placeAfter(m_table.undo());
}

void EntryGrid::redo()
{
    if (m_heldBack)
        restoreCell();
    placeAfter(m_table.redo());
}

// Puts the current cell where an undo or redo changed the table, without
// the rules of a move: the history has put the table as it was there.
void EntryGrid::placeAfter(const std::optional<EntryTable::ChangedCell> &place)
{
    if (!place)
        return;
    if (place->column >= 0)
        m_column = place->column;
    {
        const QScopedValueRollback moving(m_movingCurrentRow, true);
        m_table.setCurrentRow(place->row);
    }
    showCurrentCell();
    emit userEdited();
}

bool EntryGrid::showMatch(int row, int column, qsizetype offset, qsizetype length)
{
    return m_errors.run([&] {
        {
            const QScopedValueRollback finding(m_finding, true);
            m_table.ensureRoomForStep();
            moveTo(row, column);
        }
        if (m_editor)
            m_editor->setSelection(int(offset), int(length));
    });
}

namespace {

// Whether the key carries characters to type, not a control character.
bool hasPrintableText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!c.isPrint() && !c.isSurrogate() && c.category() != QChar::Other_Format)
            return false;
    }
    return true;
}

// The modifiers that make a key a command rather than a character: Shift
// and AltGr (where it has a modifier of its own) only choose the character.
Qt::KeyboardModifiers commandModifiers(const QKeyEvent *event)
{
    return event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

} // namespace

// Whether the key types its text into a cell: printable characters,
// pressed without Ctrl, Alt or Meta; or with Ctrl+Alt where that is how
// AltGr arrives (Windows: Polish "ą", German "@").
bool EntryGrid::typesText(const QKeyEvent *event)
{
    const auto modifiers = commandModifiers(event);
    if (!hasPrintableText(event))
        return false;
    return modifiers == Qt::NoModifier || (modifiers == (Qt::ControlModifier | Qt::AltModifier) &&
                                           KeyboardConventions::ctrlAltTypesCharacters());
}

// Key events reach the grid in two ways: sent to it while something other
// than the cell editor has the keyboard, or passed up from the editor (and
// its viewport) because the editor did not take them. Only the first kind
// may go to the editor: the second came from there, and sending it back
// would bounce it between the two until the stack runs out.
void EntryGrid::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    if (m_forwarding || !m_editor || m_editor->hasFocus())
        return;
    if (handleKey(event)) {
        event->accept();
        return;
    }
    if (!typesText(event))
        return;
    const QScopedValueRollback forwarding(m_forwarding, true);
    m_editor->setFocus();
    QKeyEvent typed(QEvent::KeyPress, event->key(), event->modifiers(), event->text(),
                    event->isAutoRepeat(), event->count());
    QApplication::sendEvent(m_editor, &typed);
    event->accept();
}

bool EntryGrid::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_editor && event->type() == QEvent::Resize)
        placePartNote();
    if (object == m_editor && event->type() == QEvent::ToolTip) {
        if (const QString reason = editorMarkReason(); !reason.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), reason, m_editor);
            return true;
        }
    }
    if (object != m_editor || event->type() != QEvent::KeyPress)
        return FixedRowTableView::eventFilter(object, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (handleKey(key))
        return true;
    // Alt with a character key is a command (the menu's access letters),
    // and so is Ctrl+Alt where it is not AltGr; the line editor would type
    // the character all the same. Let such a key pass up unhandled instead.
    if (hasPrintableText(key) && !typesText(key) &&
        (commandModifiers(key) & (Qt::AltModifier | Qt::MetaModifier))) {
        key->ignore();
        return true;
    }
    return false;
}

void EntryGrid::keyboardSearch(const QString &)
{
    // Typed text belongs to the cell editor, never to a search.
}

// ---- mouse --------------------------------------------------------------

// A left press on a data cell raises the click notification, even when the
// move to that cell is refused. A press on the current cell goes to its
// editor and raises nothing.
void EntryGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (!cell.isValid())
        return;
    m_errors.run([&] {
        m_table.ensureRoomForStep();
        moveTo(cell.row(), cell.column());
    });
    emit clicked();
}

void EntryGrid::mouseMoveEvent(QMouseEvent *)
{
    // No drag selection: the current cell moves by presses only.
}

void EntryGrid::mouseReleaseEvent(QMouseEvent *)
{
}

void EntryGrid::mouseDoubleClickEvent(QMouseEvent *)
{
    // The second press of a double-click raises nothing.
}

// ---- layout -------------------------------------------------------------

void EntryGrid::resizeEvent(QResizeEvent *event)
{
    FixedRowTableView::resizeEvent(event);
    fitTextColumn();
}

// The text column takes the rest of the width.
void EntryGrid::fitTextColumn()
{
    const int width = viewport()->width() - columnWidth(EntryTable::KeyColumn) - 2;
    setColumnWidth(EntryTable::TextColumn, std::max(0, width));
}

int EntryGrid::visibleRows() const
{
    return std::max(1, viewport()->height() / defaultRowHeight);
}

} // namespace glossmere
