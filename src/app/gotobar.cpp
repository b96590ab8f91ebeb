/*
 * Builds the Go to bar and drives it through an event filter on its one field: Enter calls goTo,
 * Escape calls dismiss. goTo reads the field as a line number or a key, asks lineTarget or
 * keyTarget for an entry and a message, shows the message, and moves the grid's current cell with
 * showMatch. The bar closes only after an exact hit that left no message.
 */
#include "gotobar.h"

#include "codepage.h"
#include "entrygrid.h"
#include "entrytable.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace glossmere {

GoToBar::GoToBar(EntryGrid &grid, QWidget *parent)
    : QToolBar(parent), m_grid(grid), m_table(grid.table())
{
    setObjectName(QStringLiteral("GoToBar"));
    setMovable(false);
    setFloatable(false);
    // The field, and beside it what Go to says, in the room left (a long
    // answer is cut, and shown whole as the tip), so that it never widens
    // the window.
    auto *row = new QWidget(this);
    auto *layout = new QGridLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    m_field = new QLineEdit(row);
    m_field->setObjectName(QStringLiteral("GoToText"));
    m_field->setPlaceholderText(QStringLiteral("Line or key"));
    m_field->setFixedWidth(140);
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 0, 0);
    m_result = new QLabel(row);
    m_result->setObjectName(QStringLiteral("GoToResult"));
    // Ignored horizontally, so a long message is cut instead of widening the bar and the window.
    m_result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_result, 0, 1);
    layout->setColumnStretch(1, 1);
    addWidget(row);
    hide();
}

QString GoToBar::resultText() const
{
    return m_result->text();
}

void GoToBar::open()
{
    m_result->clear();
    m_result->setToolTip({});
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets a new typing replace it.
    m_field->selectAll();
}

void GoToBar::dismiss()
{
    hide();
    // Hands the keyboard back to the cell editor, when the grid has one.
    if (QLineEdit *editor = m_grid.cellEditor())
        editor->setFocus(Qt::OtherFocusReason);
}

bool GoToBar::eventFilter(QObject *object, QEvent *event)
{
    // Only key presses on the field are handled here; everything else goes to the toolbar.
    if (object != m_field || event->type() != QEvent::KeyPress)
        return QToolBar::eventFilter(object, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        dismiss();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        goTo();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Swallowed, so focus cannot wander off the bar's single field.
        return true; // the only field
    default:
        return false;
    }
}

void GoToBar::goTo()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty())
        return;
    bool isNumber = false;
    const qlonglong line = text.toLongLong(&isNumber);
    // Digits alone are a line ("+5" and "-5" are keys as typed).
    isNumber = isNumber && text.front().isDigit();
    const Target target = isNumber ? lineTarget(line) : keyTarget(text);
    m_result->setText(target.said);
    m_result->setToolTip(target.said);
    // With no entry, or when showMatch refuses, the cell stays put and only the message shows.
    if (target.entry < 0 || !m_grid.showMatch(int(target.entry), EntryTable::KeyColumn, 0, 0))
        return;
    // A message means the target was near rather than exact, so the bar stays open for the user to
    // read it.
    if (target.said.isEmpty())
        dismiss();
}

GoToBar::Target GoToBar::lineTarget(qsizetype line) const
{
    const qsizetype entry = m_table.entryFromLine(line);
    if (entry >= 0) {
        const qsizetype at = m_table.lineOf(entry);
        if (at == line)
            return {entry, {}};
        return {
            entry,
            QStringLiteral("Line %1 holds no entry; the next one is on line %2").arg(line).arg(at)};
    }
    // Past the last entry that has a line: that one is the nearest.
    qsizetype last = -1;
    // Scans from the end for the last entry whose lineOf is positive; entries without such a line
    // are passed over.
    for (qsizetype i = m_table.entryCount() - 1; i >= 0 && last < 0; --i) {
        if (m_table.lineOf(i) > 0)
            last = i;
    }
    if (last < 0)
        return {-1, QStringLiteral("No entry is on a line of the file yet")};
    return {last, QStringLiteral("Line %1 is past the last entry, which is on line %2")
                      .arg(line)
                      .arg(m_table.lineOf(last))};
}

GoToBar::Target GoToBar::keyTarget(const QString &key) const
{
    // A key that the code page cannot encode matches no entry.
    const std::optional<QByteArray> bytes = CodePage::encode(key);
    const qsizetype entry = bytes ? m_table.entryWithKey(*bytes) : -1;
    if (entry < 0)
        return {-1, QStringLiteral("No entry has the key \"%1\"").arg(key)};
    return {entry, {}};
}

} // namespace glossmere
