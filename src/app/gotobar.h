#pragma once

#include <QToolBar>

class QLabel;
class QLineEdit;

namespace glossmere {

class EntryGrid;
class EntryTable;

// The Go to bar along the bottom of the window: one field for a line
// number or a key. A number is a line of the file on disk, counted as
// `fxt check` and the editor's messages count them (EntryTable::lineOf);
// anything else is a key, ignoring case as keys are compared. Enter makes
// that entry's key the current cell, as a find moves it (no click
// notification, nothing changed), closes the bar and gives the keyboard to
// the cell; a line without an entry goes to the next entry and says so,
// the bar staying open. Escape closes it.
class GoToBar : public QToolBar
{
    Q_OBJECT

public:
    GoToBar(EntryGrid &grid, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // What the last Go to said, or an empty string.
    QString resultText() const;

    void open();
    void dismiss();
    void goTo();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    struct Target
    {
        qsizetype entry = -1;
        QString said;
    };
    Target lineTarget(qsizetype line) const;
    Target keyTarget(const QString &key) const;

    EntryGrid &m_grid;
    EntryTable &m_table;
    QLineEdit *m_field = nullptr;
    QLabel *m_result = nullptr;
};

} // namespace glossmere
