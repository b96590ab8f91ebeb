#include "commandline.h"

namespace glossmere::CommandLine {

namespace {

bool isSeparator(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Skips separators and pairs of empty quotes, to the first character of the
// next argument or the end.
std::size_t skipToArgument(std::string_view commandLine, std::size_t position)
{
    for (;;) {
        while (position < commandLine.size() && isSeparator(commandLine[position]))
            ++position;
        if (commandLine.substr(position, 2) != "\"\"")
            return position;
        position += 2;
    }
}

// Appends the argument starting at position to *argument, without its
// quotes; returns the position after it.
std::size_t readArgument(std::string_view commandLine, std::size_t position, std::string *argument)
{
    bool quoted = false;
    for (; position < commandLine.size(); ++position) {
        const char c = commandLine[position];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && isSeparator(c))
            break;
        else
            argument->push_back(c);
    }
    return position;
}

} // namespace

std::string argument(std::string_view commandLine, int index)
{
    std::string result;
    std::size_t position = skipToArgument(commandLine, 0);
    for (int i = 0; i <= index && position < commandLine.size(); ++i) {
        result.clear();
        position = skipToArgument(commandLine, readArgument(commandLine, position, &result));
        if (i == index)
            return result;
    }
    return {};
}

std::string firstArgument(std::string_view commandLine)
{
    return argument(commandLine, 1);
}

} // namespace glossmere::CommandLine
