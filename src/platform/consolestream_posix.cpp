/*
 * Outside Windows no stream counts as a text console, and writeText() writes the bytes as they
 * are.
 */
#include "consolestream.h"

namespace glossmere {

bool ConsoleStream::isTextConsole(std::FILE *)
{
    return false;
}

bool ConsoleStream::writeText(std::FILE *stream, QByteArrayView utf8, QString *)
{
    const auto size = static_cast<std::size_t>(utf8.size());
    return size == 0 || std::fwrite(utf8.data(), 1, size, stream) == size;
}

} // namespace glossmere
