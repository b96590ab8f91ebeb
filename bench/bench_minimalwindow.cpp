// bench_minimalwindow: the floor of bench_editor's start-up figures, a
// minimal Qt Widgets program: an empty QMainWindow of the editor's size,
// shown, timed to its first paint by the clock the editor's start-up is
// timed by. bench_editor starts it; it takes no arguments.

#include "firstpaintclock.h"

#include <QApplication>
#include <QMainWindow>

using namespace glossmere;

int main(int argc, char *argv[])
{
    FirstPaintClock clock;
    QApplication application(argc, argv);
    clock.mark("application");
    QMainWindow window;
    window.resize(426, 307); // the editor's window: its client area and menu bar
    clock.watch(&window);
    window.show();
    return QApplication::exec();
}
