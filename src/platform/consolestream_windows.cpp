/*
 * Tells a console by whether GetConsoleMode succeeds on the stream's handle, and writes to one by
 * turning the UTF-8 into UTF-16 and passing it to WriteConsoleW in chunks of at most 8192 units.
 */
#include "consolestream.h"

#include <windows.h>

#include <io.h>

namespace glossmere {

namespace {

HANDLE handleOf(std::FILE *stream)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
}

} // namespace

bool ConsoleStream::isTextConsole(std::FILE *stream)
{
    DWORD mode = 0;
    return ::GetConsoleMode(handleOf(stream), &mode) != 0;
}

bool ConsoleStream::writeText(std::FILE *stream, QByteArrayView utf8, QString *error)
{
    const QString text = QString::fromUtf8(utf8);
    const auto *units = reinterpret_cast<const wchar_t *>(text.utf16());
    qsizetype left = text.size();
    while (left > 0) {
        DWORD written = 0;
        DWORD chunk = DWORD(qMin<qsizetype>(left, 8192));
        // With more than 8192 units left and unit 8191 a high surrogate, the chunk is 8191 and the
        // pair goes whole into the next.
        if (chunk < left && QChar::isHighSurrogate(units[chunk - 1]))
            --chunk; // a pair is written whole
        if (!::WriteConsoleW(handleOf(stream), units, chunk, &written, nullptr) || written == 0) {
            if (error)
                *error = qt_error_string(int(::GetLastError()));
            return false;
        }
        // A short write moves on by what was written and sends the rest.
        units += written;
        left -= written;
    }
    return true;
}

} // namespace glossmere
