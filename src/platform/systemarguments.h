#pragma once

#include <QStringList>

#include <optional>

namespace glossmere {

// The words of a command-line program's command line, where the system
// keeps them as text.
class SystemArguments
{
public:
    // On Windows the command line is UTF-16: its words after the program's
    // name, split by the C runtime's rule (CommandLineToArgvW). main's argv
    // has them in the ANSI code page, where a name outside it is lost.
    // Elsewhere a program is handed bytes, and argv is all there is:
    // nothing.
    static std::optional<QStringList> words();
};

} // namespace glossmere
