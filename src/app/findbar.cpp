#include "findbar.h"

#include "codepage.h"
#include "documenterror.h"
#include "entrygrid.h"
#include "entryreplace.h"
#include "entryrules.h"
#include "entrytable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QToolButton>

#include <functional>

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
    // Two rows in the bar: finding, and under it replacing, which only Ctrl+H
    // shows; what a replace says goes below them, wrapped, so that a long
    // answer never widens the window.
    auto *rows = new QWidget(this);
    auto *layout = new QGridLayout(rows);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    const auto addField = [&](const char *name, const QString &placeholder, int row) {
        auto *field = new QLineEdit(rows);
        field->setObjectName(QString::fromLatin1(name));
        field->setPlaceholderText(placeholder);
        field->setFixedWidth(200);
        field->installEventFilter(this);
        layout->addWidget(field, row, 0);
        return field;
    };
    m_field = addField("FindText", QStringLiteral("Find"), 0);
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), rows);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_matchCase->setFocusPolicy(Qt::NoFocus); // the keyboard stays in the fields
    layout->addWidget(m_matchCase, 0, 1, 1, 2);
    m_count = new QLabel(rows);
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_count->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_count, 0, 3);

    m_replaceField = addField("ReplaceText", QStringLiteral("Replace with"), 1);
    const auto addButton = [&](const char *name, const QString &caption, void (FindBar::*command)(),
                               int column) {
        auto *button = new QToolButton(rows);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, command);
        layout->addWidget(button, 1, column);
        m_replaceItems.append(button);
        return button;
    };
    m_replaceButton = addButton("Replace", QStringLiteral("&Replace"), &FindBar::replace, 1);
    m_replaceAllButton =
        addButton("ReplaceAll", QStringLiteral("Replace &all"), &FindBar::replaceAll, 2);
    m_replaceItems.append(m_replaceField);
    m_result = new QLabel(rows);
    m_result->setObjectName(QStringLiteral("ReplaceResult"));
    m_result->setWordWrap(true);
    m_result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_result->hide();
    layout->addWidget(m_result, 2, 0, 1, 5);
    layout->setColumnStretch(4, 1);
    addWidget(rows);

    // The access letters act at once, as a key should, not after the 100 ms
    // that a button's own mnemonic animates its press for; they belong to
    // the bar, so the menu keeps Alt+F and Alt+H.
    const std::pair<QAbstractButton *, std::function<void()>> letters[] = {
        {m_matchCase, [this] { m_matchCase->toggle(); }},
        {m_replaceButton, [this] { replace(); }},
        {m_replaceAllButton, [this] { replaceAll(); }}};
    for (const auto &[button, command] : letters) {
        const QKeySequence letter = QKeySequence::mnemonic(button->text());
        button->setShortcut(QKeySequence());
        auto *shortcut =
            new QShortcut(letter, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [button, command] {
            if (button->isVisible())
                command();
        });
    }
    hide();

    connect(m_field, &QLineEdit::textEdited, this, [this] {
        setResult({});
        search(Direction::Here);
    });
    connect(m_matchCase, &QCheckBox::toggled, this, &FindBar::matchCaseToggled);
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &FindBar::countSlice);
    connect(&m_table, &QAbstractItemModel::dataChanged, this, &FindBar::tableChanged);
    connect(&m_table, &QAbstractItemModel::rowsInserted, this, &FindBar::tableChanged);
    connect(&m_table, &QAbstractItemModel::rowsRemoved, this, &FindBar::tableChanged);
    connect(&m_table, &QAbstractItemModel::modelReset, this, &FindBar::tableChanged);
}

void FindBar::open()
{
    showBar(false);
}

void FindBar::openReplace()
{
    showBar(true);
}

void FindBar::showBar(bool replacing)
{
    m_replacing = replacing;
    for (QWidget *item : std::as_const(m_replaceItems))
        item->setVisible(replacing);
    setResult({});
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
    auto *field = qobject_cast<QLineEdit *>(object);
    if ((field != m_field && field != m_replaceField) || event->type() != QEvent::KeyPress)
        return QToolBar::eventFilter(object, event);
    return handleKey(field, static_cast<QKeyEvent *>(event));
}

// The bar's keys, in either field. Tab and Shift+Tab go from one field to
// the other (with no replacement field, nowhere: the grid is no stop).
bool FindBar::handleKey(QLineEdit *field, const QKeyEvent *key)
{
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        dismiss();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_replacing) {
            QLineEdit *other = field == m_field ? m_replaceField : m_field;
            other->setFocus(Qt::TabFocusReason);
            other->selectAll();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == (Qt::ControlModifier | Qt::AltModifier))
            replaceAll();
        else if (field == m_replaceField && modifiers == Qt::NoModifier)
            replace();
        else if (modifiers == Qt::ShiftModifier)
            findPrevious();
        else if (modifiers == Qt::NoModifier)
            findNext();
        return true;
    default:
        return false;
    }
}

void FindBar::matchCaseToggled()
{
    setResult({});
    if (isVisible() && !m_field->text().isEmpty())
        search(Direction::Here);
    else
        m_search = EntrySearch(m_field->text(), m_matchCase->isChecked());
}

void FindBar::replace()
{
    if (!isVisible() || !m_replacing)
        return;
    setResult({});
    if (!m_match || currentPlace() != m_match->position) {
        // Nothing shown to replace: the match to replace is shown first.
        search(Direction::Here);
        return;
    }
    const EntrySearch::Match match = *m_match;
    const QString replacement = m_replaceField->text();
    // A replacement no cell may hold is refused for every match alike.
    if (const QString problem = EntryRules::textProblem(replacement); !problem.isEmpty()) {
        setResult(problem);
        return;
    }
    try {
        EntryReplace::replaceOne(m_table, match, replacement);
    } catch (const DocumentError &error) {
        // The cell stays as it is, and says why; the next match is shown.
        search(Direction::Next);
        setResult(error.message());
        return;
    }
    emit edited();
    // On from what was put in: a replacement that holds the text is not
    // found again.
    const qsizetype length = CodePage::encode(replacement).value_or(QByteArray()).size();
    search(Direction::Next, EntrySearch::Position{match.position.entry, match.position.column,
                                                  match.position.offset + length});
}

void FindBar::replaceAll()
{
    if (!isVisible() || !m_replacing)
        return;
    setResult({});
    const EntrySearch search(m_field->text(), m_matchCase->isChecked());
    if (search.isEmpty())
        return;
    EntryReplace::Result result;
    try {
        result = EntryReplace::replaceAll(m_table, search, m_replaceField->text());
    } catch (const DocumentError &error) {
        setResult(error.message());
        return;
    }
    if (result.replaced > 0)
        emit edited();
    setResult(EntryReplace::summary(result));
}

QString FindBar::resultText() const
{
    return m_result->text();
}

void FindBar::setResult(const QString &text)
{
    m_result->setText(text);
    m_result->setVisible(!text.isEmpty());
}

// Where a search starts: the match last shown, while the current cell is
// still the one it is in; else the start of the current row.
EntrySearch::Position FindBar::currentPlace() const
{
    const qsizetype entry = m_table.currentRow();
    if (m_match && m_match->position.entry == entry &&
        m_match->position.column == m_grid.currentColumn())
        return m_match->position;
    return {entry, 0, 0};
}

// nextFrom: where a Next starts, in place of the match shown (a replace
// goes on from what it put in).
void FindBar::search(Direction direction, std::optional<EntrySearch::Position> nextFrom)
{
    const QString text = m_field->text();
    const bool newText = direction == Direction::Here;
    if (newText)
        m_search = EntrySearch(text, m_matchCase->isChecked());
    std::optional<EntrySearch::Match> found;
    const EntrySearch::Position from = nextFrom.value_or(currentPlace());
    const bool fromLastMatch = !nextFrom && m_match && from == m_match->position;
    switch (direction) {
    case Direction::Here:
        found = m_search.next(m_table, from);
        break;
    case Direction::Next:
        // On from the match shown; from the current row when there is none.
        found = m_search.next(m_table, fromLastMatch
                                           ? EntrySearch::Position{from.entry, from.column,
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
        if (m_grid.showMatch(int(found->position.entry), found->position.column,
                             found->position.offset, found->length)) {
            m_match = found;
            m_match->position.entry = m_table.currentRow();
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
        const qsizetype matchEntry = m_match ? m_match->position.entry : -1;
        if (matchEntry >= m_counted && matchEntry < end) {
            m_total += m_search.count(m_table, m_counted, matchEntry);
            m_before = m_total + m_search.countBefore(m_table, m_match->position);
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
        const QString shown =
            m_field->text().mid(at, m_field->text().at(at).isHighSurrogate() ? 2 : 1);
        text = QStringLiteral("not found (\"%1\" is not in code page %2)")
                   .arg(shown)
                   .arg(CodePage::number());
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
