#pragma once

#include <string>
#include <string_view>

// The program's own reading of a Windows command line (GetCommandLineA).
//
// Arguments are separated by blanks and control characters (bytes up to
// 32) outside double quotes; the quotes are removed, everything between
// them is kept, and an unclosed quote runs to the end. Pairs of quotes with
// nothing between them at the start of an argument are skipped, so that
// `""` alone is no argument. A backslash is an ordinary character. Bytes
// from 128 up (the ANSI code page's letters) are never separators.
//
// Free of Qt and of the Windows API, so that it is tested on every platform
// and cross-compiled for Windows alike.
namespace glossmere::CommandLine {

// Argument index of commandLine (0 is the program's own name); empty when
// there are fewer arguments.
std::string argument(std::string_view commandLine, int index);
// The argument after the program's name, or empty.
std::string firstArgument(std::string_view commandLine);

} // namespace glossmere::CommandLine
