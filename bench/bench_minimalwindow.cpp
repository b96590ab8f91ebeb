// bench_minimalwindow: the floor of bench_editor's start-up figures, a
// minimal Qt Widgets program: an empty QMainWindow of the editor's size,
// shown, timed to its first paint by the clock the editor's start-up is
// timed by. bench_editor starts it.
//
// With --menu it also has a menu bar of two menus and a line of text, the
// least a window of text and menus loads of Qt (the font system, the menu
// bar's look for a desktop's global menu): a second floor, for comparison.

#include "firstpaintclock.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include <cstring>

using namespace glossmere;

int main(int argc, char *argv[])
{
    FirstPaintClock clock;
    const bool withMenu = argc > 1 && std::strcmp(argv[1], "--menu") == 0;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    clock.mark("application");
    QMainWindow window;
    if (withMenu) {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
        window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
        window.setCentralWidget(new QLabel(QStringLiteral("GXT-Name Text")));
    }
    window.resize(426, 307); // the editor's window: its client area and menu bar
    clock.watch(&window);
    window.show();
    return QApplication::exec();
}
