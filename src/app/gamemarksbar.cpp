#include "gamemarksbar.h"

#include "displaytext.h"
#include "gamemarks.h"

#include <QEvent>
#include <QLabel>

#include <chrono>

namespace glossmere {

namespace {

// As long as one slice of the count may hold up the event loop.
constexpr std::chrono::milliseconds sliceTime(8);

} // namespace

GameMarksBar::GameMarksBar(GameMarks &marks, QWidget *parent) : QToolBar(parent), m_marks(marks)
{
    setObjectName(QStringLiteral("GameMarksBar"));
    setMovable(false);
    setFloatable(false);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("GameMarksCount"));
    m_count->setContentsMargins(4, 1, 4, 1);
    addWidget(m_count);
    hide();
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &GameMarksBar::countSlice);
    // Once for all the changes of one turn of the event loop: a Replace all
    // changes thousands of marks.
    connect(&m_marks, &GameMarks::marksChanged, this, [this] {
        if (!m_countTimer.isActive() && !m_waitingForPaint)
            m_countTimer.start();
    });
    if (parent) {
        m_window = parent->window();
        m_window->installEventFilter(this);
    }
    m_countTimer.start();
}

bool GameMarksBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Paint) {
        m_window->removeEventFilter(this);
        m_window = nullptr;
        // The timer's first slice comes in a later turn of the event loop,
        // once the window is on the screen.
        if (m_waitingForPaint) {
            m_waitingForPaint = false;
            m_countTimer.start();
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void GameMarksBar::countSlice()
{
    if (m_window && m_window->isVisible()) {
        m_countTimer.stop();
        m_waitingForPaint = true;
        return;
    }
    if (!m_marks.countSome(std::chrono::steady_clock::now() + sliceTime))
        return;
    m_countTimer.stop();
    showCount();
}

QString GameMarksBar::countText() const
{
    return isVisible() ? m_count->text() : QString();
}

void GameMarksBar::showCount()
{
    const qsizetype marked = m_marks.markedCount().value_or(0);
    if (marked == 0) {
        hide();
        return;
    }
    m_count->setText(
        QStringLiteral("%1 the game reads otherwise. F8: the next, Shift+F8: the previous")
            .arg(DisplayText::counted(marked, "entry", "entries")));
    show();
}

} // namespace glossmere
