// bench_editorstart: the editor's start-up as main() runs it (EditorStart),
// with the file given as its one argument, if any, timed stage by stage to
// the first paint of the grid by the clock bench_minimalwindow is timed by;
// the entries the table holds are printed with the figures. bench_editor
// starts it. It links what the program links and no more, so that loading
// it costs what loading the program does.

#include "editorstart.h"
#include "entrygrid.h"
#include "entrytable.h"
#include "firstpaintclock.h"
#include "mainform.h"

using namespace glossmere;

int main(int argc, char *argv[])
{
    static FirstPaintClock clock;
    const auto watcher = [](EditorStart::Stage stage, TfrmMainForm *window) {
        switch (stage) {
        case EditorStart::Stage::ApplicationMade:
            clock.mark("application");
            break;
        case EditorStart::Stage::WindowMade:
            clock.mark("window");
            break;
        case EditorStart::Stage::Created:
            clock.mark("created");
            break;
        case EditorStart::Stage::ReadyToShow:
            clock.mark("ready");
            clock.watch(window->Content->viewport(),
                        [window] { clock.add("entries", double(window->table().entryCount())); });
            break;
        }
    };
    return EditorStart::run(argc, argv, watcher);
}
