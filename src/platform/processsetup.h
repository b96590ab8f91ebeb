#pragma once

namespace glossmere {

// What a program sets up for itself first thing in main, before the
// application object opens any file or descriptor of its own.
class ProcessSetup
{
public:
    // Two things a program may inherit that would turn an ordinary failure
    // into a silent one:
    // - A limit on the size of the files it writes (ulimit -f) ends the
    //   process by a signal on the write that passes it, without a message
    //   and with the unsaved work. With the signal ignored, the write fails
    //   ("File too large") and is reported like a full disk.
    // - A standard stream it was started without (0<&-): the next file or
    //   descriptor opened takes its number, and what the program reads from
    //   standard input or writes to standard output then goes to that file.
    //   A closed one is opened on the null device, which reads empty and
    //   takes any write.
    // Threads get a small stack and share one allocator arena (see
    // processsetup_posix.cpp), so that the toolkit's own threads start, and
    // take no more than the room the editor counts, where memory is short.
    // And one a platform's C runtime does of its own: where the standard
    // streams would translate line breaks (Windows' text mode), they are
    // set to carry bytes as they are.
    static void prepare();
};

} // namespace glossmere
