/*
 * Splits a command line into arguments by the header's rule, one template for 8-bit and wide
 * strings. argumentOf skips to the first argument, then reads one argument into a buffer and skips
 * past the separators after it, repeating until it reaches the wanted index. The public overloads
 * only pick the character type; firstArgument asks for index 1.
 */
#include "commandline.h"

namespace glossmere::CommandLine {

namespace {

template <typename Char> bool isSeparator(Char c)
{
    // The unsigned cast keeps codes from 128 up out: as a signed char, 0xE9 is -23 and would count
    // as a separator.
    return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

// Skips separators and pairs of empty quotes, to the first character of the
// next argument or the end.
template <typename Char>
std::size_t skipToArgument(std::basic_string_view<Char> commandLine, std::size_t position)
{
    for (;;) {
        while (position < commandLine.size() && isSeparator(commandLine[position]))
            ++position;
        // A lone quote at the end is not a pair; it starts an argument that reads as empty.
        if (position + 1 >= commandLine.size() || commandLine[position] != Char('"') ||
            commandLine[position + 1] != Char('"'))
            return position;
        position += 2;
    }
}

// Appends the argument starting at position to *argument, without its
// quotes; returns the position after it.
template <typename Char>
std::size_t readArgument(std::basic_string_view<Char> commandLine, std::size_t position,
                         std::basic_string<Char> *argument)
{
    bool quoted = false;
    for (; position < commandLine.size(); ++position) {
        const Char c = commandLine[position];
        // Quotes may open and close inside one argument: a"b c"d reads as "ab cd".
        if (c == Char('"'))
            quoted = !quoted;
        else if (!quoted && isSeparator(c))
            break;
        else
            argument->push_back(c);
    }
    return position;
}

template <typename Char>
std::basic_string<Char> argumentOf(std::basic_string_view<Char> commandLine, int index)
{
    std::basic_string<Char> result;
    std::size_t position = skipToArgument(commandLine, 0);
    // A negative index skips the loop and gives empty; running out of text before index also ends
    // in empty.
    for (int i = 0; i <= index && position < commandLine.size(); ++i) {
        result.clear();
        position = skipToArgument(commandLine, readArgument(commandLine, position, &result));
        if (i == index)
            return result;
    }
    return {};
}

} // namespace

std::string argument(std::string_view commandLine, int index)
{
    return argumentOf(commandLine, index);
}

std::wstring argument(std::wstring_view commandLine, int index)
{
    return argumentOf(commandLine, index);
}

std::string firstArgument(std::string_view commandLine)
{
    return argumentOf(commandLine, 1);
}

std::wstring firstArgument(std::wstring_view commandLine)
{
    return argumentOf(commandLine, 1);
}

} // namespace glossmere::CommandLine
