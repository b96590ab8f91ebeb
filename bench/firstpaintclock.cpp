/*
 * Times a program's start-up to its first paint and prints the figures. The constructor fixes the
 * start, taken from the benchmark's hand-over or from now, and notes "main". watch() filters the
 * widget's events, and its first paint schedules finish() for the next turn of the event loop.
 * finish() adds the paint time, the resident size and any figures of the caller, prints them as
 * one line and quits.
 */
#include "firstpaintclock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h> // the benchmark is built on POSIX systems only

namespace glossmere {

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages; -1 when the file or that field is
    // missing.
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

FirstPaintClock::FirstPaintClock()
{
    bool handed = false;
    const qint64 started = qEnvironmentVariable(startedVariable).toLongLong(&handed);
    m_startedNs = handed ? started : nowNs();
    mark("main");
}

qint64 FirstPaintClock::nowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double FirstPaintClock::elapsedMs() const
{
    return double(nowNs() - m_startedNs) / 1e6;
}

void FirstPaintClock::watch(QWidget *widget, std::function<void()> atPaint)
{
    m_watched = widget;
    m_atPaint = std::move(atPaint);
    widget->installEventFilter(this);
}

bool FirstPaintClock::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_watched && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Deferred because the paint is still under way here: finish() runs at the loop's next
        // turn, once the frame is out.
        QTimer::singleShot(0, this, &FirstPaintClock::finish);
    }
    return QObject::eventFilter(object, event);
}

void FirstPaintClock::finish()
{
    mark("paint");
    add("resident", double(residentBytes()));
    if (m_atPaint)
        m_atPaint();
    for (const auto &[name, value] : std::as_const(m_figures))
        std::printf("%s %.3f ", name.constData(), value);
    std::printf("\n");
    std::fflush(stdout);
    QCoreApplication::quit();
}

} // namespace glossmere
