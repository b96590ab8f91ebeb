#pragma once

#include <QTimer>
#include <QToolBar>

class QLabel;

namespace glossmere {

class GameMarks;

// A small bar along the bottom of the window, shown while any entry is
// marked (GameMarks): how many there are, and the keys that go from one
// to the next. A file without a mark shows no bar, and the window looks as
// it always has; the status bar stays empty.
//
// The marks of a large file are counted a slice at a time from the event
// loop, as the find bar counts its matches, so that counting a million
// entries never holds up the first window or typing; any change of the
// marks starts the count again. No slice runs while the window is shown
// but not painted yet: a file of many marks would otherwise keep its first
// screen back by a slice.
class GameMarksBar : public QToolBar
{
    Q_OBJECT

public:
    explicit GameMarksBar(GameMarks &marks, QWidget *parent = nullptr);

    // "3 entries the game reads otherwise ...", or empty while none is
    // marked or the count is not done.
    QString countText() const;
    bool isCounting() const { return m_countTimer.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void countSlice();
    void showCount();

    GameMarks &m_marks;
    QLabel *m_count = nullptr;
    QTimer m_countTimer;
    QWidget *m_window = nullptr; // until it is first painted
    bool m_waitingForPaint = false;
};

} // namespace glossmere
