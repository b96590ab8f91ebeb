#pragma once

#include <QString>

namespace glossmere {

// vim loading a file to its first screen: the peer of the editor's open.
//
// vim runs as a user runs it, in a terminal: a pseudo-terminal of 80 x 24
// that the benchmark reads as fast as vim writes, TERM=xterm, with no vimrc,
// no viminfo and no swap file (-u NONE -i NONE -N -n), so that it does no
// more than read the file and draw it, as the editor does. The time runs
// from just before the process is made to the moment a mark that vim
// writes once its first screen is out arrives: a zero timer of vim's own,
// which fires only when vim waits for keys, after drawing. The file's
// bytes are converted and shown as vim does by default (latin1, [dos]).
class VimFirstScreen
{
public:
    // Milliseconds, or a negative number where vim could not be run or
    // never got to its first screen.
    static double timeMs(const QString &vim, const QString &file);
};

} // namespace glossmere
