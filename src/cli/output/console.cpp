#include "console.h"

#include <cerrno>
#include <cstring>

namespace glossmere {

namespace {

constexpr qsizetype bufferSize = 1 << 16;

} // namespace

Console::~Console()
{
    flush();
}

void Console::out(QByteArrayView bytes)
{
    write(m_out, bytes);
}

void Console::err(QByteArrayView bytes)
{
    write(m_err, bytes);
}

void Console::outLine(const QString &line)
{
    out((line + u'\n').toUtf8());
}

void Console::errLine(const QString &line)
{
    err((line + u'\n').toUtf8());
}

void Console::flush()
{
    flush(m_out);
    flush(m_err);
}

void Console::write(Stream &stream, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_last != &stream) {
        if (m_last)
            flush(*m_last);
        m_last = &stream;
    }
    if (stream.buffer.size() + bytes.size() > bufferSize)
        flush(stream);
    if (bytes.size() >= bufferSize)
        put(stream, bytes); // big blocks go straight out, uncopied
    else
        stream.buffer.append(bytes);
}

void Console::flush(Stream &stream)
{
    put(stream, stream.buffer);
    stream.buffer.clear();
}

void Console::put(Stream &stream, QByteArrayView bytes)
{
    // An empty buffer has no data at all, and fwrite takes no null pointer,
    // even for nothing.
    const auto size = static_cast<std::size_t>(bytes.size());
    const bool written = size == 0 || std::fwrite(bytes.data(), 1, size, stream.file) == size;
    if ((!written || std::fflush(stream.file) != 0) && &stream == &m_out && m_outputError.isEmpty())
        m_outputError = QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace glossmere
