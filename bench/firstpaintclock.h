#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

#include <functional>

class QWidget;

namespace glossmere {

// The clock of a start-up to its first paint, the same in every program
// bench_editor starts: the editor and the minimal Qt window it is compared
// with.
//
// Times count from the moment the benchmark started the process, which it
// hands over in startedVariable (the system's monotonic clock, in
// nanoseconds), so that loading the program and its libraries counts too;
// without it, from the making of the clock, first thing in main(), which
// is the figure "main" (the loading of the program and its libraries). The
// first paint is over at the first turn of the event loop after the watched
// widget's first paint event: the whole frame is drawn and handed to the
// window system by then. The clock then prints its figures on one line,
// "name value" pairs, and ends the event loop.
class FirstPaintClock : public QObject
{
public:
    static constexpr const char *startedVariable = "GLOSSMERE_BENCH_STARTED_NS";

    FirstPaintClock();

    // The monotonic clock now, in nanoseconds.
    static qint64 nowNs();
    // Milliseconds since the process was started.
    double elapsedMs() const;

    // Notes a stage of the start-up reached now, or any other figure.
    void mark(const char *name) { add(name, elapsedMs()); }
    void add(const char *name, double value) { m_figures.append({QByteArray(name), value}); }

    // Watches widget's first paint; atPaint, where given, adds figures of
    // its own just before they are printed.
    void watch(QWidget *widget, std::function<void()> atPaint = {});

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void finish();

    qint64 m_startedNs = 0;
    QWidget *m_watched = nullptr;
    bool m_painted = false;
    std::function<void()> m_atPaint;
    QList<QPair<QByteArray, double>> m_figures;
};

} // namespace glossmere
