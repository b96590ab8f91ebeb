#include "findbar.h"

#include "codepage.h"
#include "entrygrid.h"
#include "entrytable.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace glossmere {

namespace {

// How long one slice of the count may take, and how many entries it counts
// between two looks at the clock.
constexpr qint64 sliceMilliseconds = 8;
constexpr qsizetype entriesBetweenLooks = 8192;

} // namespace

FindBar::FindBar(EntryGrid &grid, QWidget *parent)
    : QToolBar(parent), m_grid(grid), m_table(grid.table())
{
    setObjectName(QStringLiteral("FindBar"));
    setMovable(false);
    setFloatable(false);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("FindText"));
    m_field->setFixedWidth(200);
    m_field->installEventFilter(this);
    addWidget(m_field);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_count->setContentsMargins(8, 0, 8, 0);
    addWidget(m_count);
    hide();

    connect(m_field, &QLineEdit::textEdited, this, [this] { search(Direction::Here); });
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &FindBar::countSlice);
    connect(&m_table, &QAbstractItemModel::dataChanged, this, &FindBar::tableChanged);
    connect(&m_table, &QAbstractItemModel::rowsInserted, this, &FindBar::tableChanged);
    connect(&m_table, &QAbstractItemModel::rowsRemoved, this, &FindBar::tableChanged);
    connect(&m_table, &QAbstractItemModel::modelReset, this, &FindBar::tableChanged);
}

void FindBar::open()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    // The table may have changed while the bar was hidden.
    if (!m_countDone)
        startCount();
    showCount();
}

void FindBar::dismiss()
{
    hide();
    m_countTimer.stop();
    if (QLineEdit *editor = m_grid.cellEditor())
        editor->setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext()
{
    if (isVisible())
        search(Direction::Next);
}

void FindBar::findPrevious()
{
    if (isVisible())
        search(Direction::Previous);
}

bool FindBar::eventFilter(QObject *object, QEvent *event)
{
    if (object != m_field || event->type() != QEvent::KeyPress)
        return QToolBar::eventFilter(object, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        dismiss();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::ShiftModifier)
            findPrevious();
        else if (modifiers == Qt::NoModifier)
            findNext();
        return true;
    default:
        return false;
    }
}

// Where a search starts: the match last shown, while the current cell is
// still the one it is in; else the start of the current row.
EntrySearch::Place FindBar::currentPlace() const
{
    const qsizetype entry = m_table.currentRow() - 1;
    if (m_match && m_match->place.entry == entry && m_match->place.column == m_grid.currentColumn())
        return m_match->place;
    return {entry, 0, 0};
}

void FindBar::search(Direction direction)
{
    const QString text = m_field->text();
    const bool newText = direction == Direction::Here;
    if (newText)
        m_search = EntrySearch(text);
    std::optional<EntrySearch::Match> found;
    const EntrySearch::Place from = currentPlace();
    const bool fromLastMatch = m_match && from == m_match->place;
    switch (direction) {
    case Direction::Here:
        found = m_search.next(m_table, from);
        break;
    case Direction::Next:
        // On from the match shown; from the current row when there is none.
        found = m_search.next(m_table, fromLastMatch ? EntrySearch::Place{from.entry, from.column,
                                                                          from.offset + m_match->length}
                                                     : from);
        break;
    case Direction::Previous:
        found = m_search.previous(m_table, from);
        break;
    }

    // The count of a search that goes on from its last match to the one
    // next to it stays; the ordinal just moves on.
    const bool stepped = !newText && fromLastMatch && m_countDone && found && m_total > 0;
    if (stepped) {
        const bool forward = direction == Direction::Next;
        m_before = forward ? (m_before + 1) % m_total : (m_before + m_total - 1) % m_total;
    }
    m_match.reset();
    if (found) {
        // Leaving a blank entry removes it, which moves the rows after it:
        // the match is where the grid's current cell ends up.
        const QScopedValueRollback showing(m_showing, true);
        if (m_grid.showMatch(int(found->place.entry) + 1, found->place.column, found->place.offset,
                             found->length)) {
            m_match = found;
            m_match->place.entry = m_table.currentRow() - 1;
        }
    }
    if (!m_match) {
        m_countTimer.stop();
        m_total = 0;
        m_countDone = true;
    } else if (!stepped) {
        startCount();
    }
    showCount();
}

void FindBar::startCount()
{
    m_countTimer.stop();
    m_counted = 0;
    m_total = 0;
    m_before = 0;
    m_countDone = false;
    if (m_search.isEmpty() || m_search.unencodableAt() >= 0) {
        m_countDone = true;
        return;
    }
    // A table that is counted within a slice shows its count at once.
    countSlice();
    if (!m_countDone)
        m_countTimer.start();
}

void FindBar::countSlice()
{
    QElapsedTimer clock;
    clock.start();
    const qsizetype entries = m_table.entryCount();
    while (m_counted < entries) {
        const qsizetype end = std::min(entries, m_counted + entriesBetweenLooks);
        const qsizetype matchEntry = m_match ? m_match->place.entry : -1;
        if (matchEntry >= m_counted && matchEntry < end) {
            m_total += m_search.count(m_table, m_counted, matchEntry);
            m_before = m_total + m_search.countBefore(m_table, m_match->place);
            m_total += m_search.count(m_table, matchEntry, end);
        } else {
            m_total += m_search.count(m_table, m_counted, end);
        }
        m_counted = end;
        if (clock.elapsed() >= sliceMilliseconds)
            break;
    }
    if (m_counted >= entries) {
        m_countDone = true;
        m_countTimer.stop();
    }
    showCount();
}

// The table changed under the search: the match shown may be gone, and the
// count is counted again (while the bar is shown).
void FindBar::tableChanged()
{
    if (m_showing)
        return;
    m_match.reset();
    m_countDone = false;
    if (isVisible())
        startCount();
    else
        m_countTimer.stop();
    showCount();
}

QString FindBar::countText() const
{
    return m_count->text();
}

void FindBar::showCount()
{
    QString text;
    if (const qsizetype at = m_search.unencodableAt(); at >= 0) {
        const QString shown = m_field->text().mid(at, m_field->text().at(at).isHighSurrogate() ? 2 : 1);
        text = QStringLiteral("not found (\"%1\" is not in code page %2)").arg(shown).arg(CodePage::number());
    } else if (m_search.isEmpty()) {
        text.clear();
    } else if (!m_countDone) {
        text.clear(); // counting
    } else if (m_match) {
        text = QStringLiteral("%1 of %2").arg(m_before + 1).arg(m_total);
    } else if (m_total > 0) {
        text = m_total == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(m_total);
    } else {
        text = QStringLiteral("not found");
    }
    m_count->setText(text);
}

} // namespace glossmere
