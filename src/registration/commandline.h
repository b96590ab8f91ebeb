#pragma once

#include <string>
#include <string_view>

// The program's own reading of a Windows command line.
//
// Arguments are separated by blanks and control characters (codes up to
// 32) outside double quotes; the quotes are removed, everything between
// them is kept, and an unclosed quote runs to the end. Pairs of quotes with
// nothing between them at the start of an argument are skipped, so that
// `""` alone is no argument. A backslash is an ordinary character. Codes
// from 128 up (letters of the ANSI code page, or UTF-16 units of the wide
// command line) are never separators.
//
// Free of Qt and of the Windows API, so that it is tested on every platform
// and cross-compiled for Windows alike. The same rule for the 8-bit and the
// wide (UTF-16) command line.
namespace glossmere::CommandLine {

// Argument index of commandLine (0 is the program's own name); empty when
// there are fewer arguments.
std::string argument(std::string_view commandLine, int index);
std::wstring argument(std::wstring_view commandLine, int index);
// The argument after the program's name, or empty.
std::string firstArgument(std::string_view commandLine);
std::wstring firstArgument(std::wstring_view commandLine);

} // namespace glossmere::CommandLine
