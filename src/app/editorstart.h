#pragma once

#include <functional>

namespace glossmere {

class TfrmMainForm;

// The editor's start-up, which main() is: the application, the main window
// with its creation actions (file-type registration, then opening the file
// named as the first argument, both before the window is shown), the About
// window (an object from the start, built when it is first shown), and the
// event loop.
//
// A watcher, where one is given, is told of each stage as it is reached,
// with the main window once there is one; the benchmark times the start-up
// of the program itself that way, stage by stage.
class EditorStart
{
public:
    enum class Stage
    {
        ApplicationMade, // the application object, without a window yet
        WindowMade,      // the main window, before its creation actions
        Created,         // the creation actions done: the first file read
        ReadyToShow,     // the About window set, just before the show
    };
    using Watcher = std::function<void(Stage, TfrmMainForm *)>;

    // Runs the program until its window is closed; the program always ends
    // with exit code 0.
    static int run(int argc, char *argv[], const Watcher &watcher = {});
};

} // namespace glossmere
