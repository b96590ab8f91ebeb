/*
 * Buffers standard output and standard error separately and sends both through put. For a text
 * console, put passes whole UTF-8 characters as text; for anything else it writes the raw bytes
 * with fwrite and fflush. write tracks m_last, so a write to one stream first flushes the other.
 * The destructor flushes both streams, then writes out any held-back partial sequence. Only
 * failures on standard output are recorded, and only the first of them.
 */
#include "console.h"

#include "consolestream.h"

#include <cerrno>
#include <cstring>

namespace glossmere {

namespace {

// 64 KiB: a stream's buffer is flushed before it would grow past this, and a single block of at
// least this size is written directly.
constexpr qsizetype bufferSize = 1 << 16;

// How many bytes at the end of bytes begin a UTF-8 sequence that is not
// complete yet.
qsizetype incompleteTail(QByteArrayView bytes)
{
    // Three bytes back are enough, because a sequence is at most four bytes. Example: a tail E2 82
    // gives a continuation byte at back 1, then length 3 > back 2 at back 2, so 2 bytes are held.
    // A tail E2 82 AC reaches E2 at back 3, where 3 > 3 is false, so nothing is held.
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    // Reached only when every byte examined is a continuation byte; none of them is held then.
    return 0;
}

} // namespace

Console::Stream::Stream(std::FILE *file)
    : file(file), textConsole(ConsoleStream::isTextConsole(file))
{
}

Console::~Console()
{
    flush();
    // With last set, put holds nothing back, so an incomplete tail still goes out instead of being
    // lost.
    for (Stream *stream : {&m_out, &m_err}) {
        if (!stream->pending.isEmpty())
            put(*stream, {}, true);
    }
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
    // Flushing before appending keeps the buffer within bufferSize and keeps the stream's bytes in
    // the order they were written.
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

void Console::put(Stream &stream, QByteArrayView bytes, bool last)
{
    if (stream.textConsole) {
        // The tail held back by the previous put goes first, so a character split across calls is
        // joined again.
        QByteArray text = stream.pending + bytes.toByteArray();
        const qsizetype held = last ? 0 : incompleteTail(text);
        stream.pending = text.last(held);
        text.chop(held);
        QString error;
        if (!text.isEmpty() && !ConsoleStream::writeText(stream.file, text, &error))
            failed(stream, error);
        return;
    }
    // An empty buffer has no data at all, and fwrite takes no null pointer,
    // even for nothing.
    const auto size = static_cast<std::size_t>(bytes.size());
    const bool written = size == 0 || std::fwrite(bytes.data(), 1, size, stream.file) == size;
    if (!written || std::fflush(stream.file) != 0)
        failed(stream, QString::fromLocal8Bit(std::strerror(errno)));
}

void Console::failed(Stream &stream, const QString &text)
{
    // Failures on standard error are dropped. After the first failure on standard output, later
    // ones leave its text as it is.
    if (&stream == &m_out && m_outputError.isEmpty())
        m_outputError = text;
}

} // namespace glossmere
