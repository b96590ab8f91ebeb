#pragma once

#include "entrysearch.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QToolBar>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace glossmere {

class EntryGrid;
class EntryTable;

// The find bar along the bottom of the window: a text field, and how many
// matches there are. Typing searches as you type, from the current row on;
// a match becomes the current cell, with the grid's cell editor on it and
// the match selected. Enter (or F3) finds the next, Shift+Enter (or
// Shift+F3) the previous, round the ends; Escape closes the bar and gives
// the keyboard back to the cell. A find moves the current cell and changes
// nothing else.
//
// The matches are counted a slice at a time from the event loop, so that
// counting a million entries never holds up typing; any change of the
// table starts the count again.
class FindBar : public QToolBar
{
    Q_OBJECT

public:
    FindBar(EntryGrid &grid, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QLineEdit *replaceField() const { return m_replaceField; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    // "3 of 17", "not found", ...
    QString countText() const;
    // What the last Replace or Replace all said, or an empty string.
    QString resultText() const;
    bool isCounting() const { return m_countTimer.isActive(); }
    bool isReplacing() const { return m_replacing; }

    // Shows the bar with the keyboard in its field, the field's text
    // selected: for finding alone, or with the replacement too.
    void open();
    void openReplace();
    // The match shown replaced, then on to the next; with no match shown
    // (the current cell moved away), the next match is shown first.
    void replace();
    void replaceAll();
    // Hides the bar; the cell editor gets the keyboard.
    void dismiss();
    // The next and the previous match, while the bar is shown.
    void findNext();
    void findPrevious();

signals:
    // A replace changed the table.
    void edited();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    enum class Direction
    {
        Here,
        Next,
        Previous
    };
    void showBar(bool replacing);
    void search(Direction direction, std::optional<EntrySearch::Position> nextFrom = std::nullopt);
    bool handleKey(QLineEdit *field, const QKeyEvent *key);
    void matchCaseToggled();
    void setResult(const QString &text);
    EntrySearch::Position currentPlace() const;
    void startCount();
    void countSlice();
    void tableChanged();
    void showCount();

    EntryGrid &m_grid;
    EntryTable &m_table;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QLineEdit *m_replaceField = nullptr;
    QAbstractButton *m_replaceButton = nullptr;
    QAbstractButton *m_replaceAllButton = nullptr;
    QLabel *m_result = nullptr;
    QList<QWidget *> m_replaceItems; // what only replacing shows
    bool m_replacing = false;
    EntrySearch m_search;
    std::optional<EntrySearch::Match> m_match; // the match last shown
    bool m_showing = false;                    // the grid is moving to a match

    // The count: total so far, the matches before m_match, and the next
    // entry to count; a count that is done keeps its result until the
    // search, the match or the table changes.
    QTimer m_countTimer;
    qsizetype m_counted = 0;
    qsizetype m_total = 0;
    qsizetype m_before = 0;
    bool m_countDone = false;
};

} // namespace glossmere
