#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>

namespace glossmere {

// Standard output and standard error, written as UTF-8 through buffers of
// their own. Switching from one stream to the other first flushes the one
// written before, so that a terminal shows the lines in the order they were
// written. A console that takes text (Windows') is given everything as text,
// decoded from UTF-8; files and pipes get the bytes.
class Console
{
public:
    Console() = default;
    ~Console();
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    void out(QByteArrayView bytes);
    void err(QByteArrayView bytes);
    // A line of text, with a line break appended.
    void outLine(const QString &line);
    void errLine(const QString &line);
    void flush();
    // Whether a write to standard output failed (a full disk, a closed
    // pipe); the system's text for the first failure.
    bool outputFailed() const { return !m_outputError.isEmpty(); }
    QString outputError() const { return m_outputError; }

private:
    struct Stream
    {
        Stream(std::FILE *file);
        std::FILE *file;
        bool textConsole;
        QByteArray buffer;
        // The start of a UTF-8 sequence whose end is still to come, held
        // back from a text console so that no character is cut in two.
        QByteArray pending;
    };
    void write(Stream &stream, QByteArrayView bytes);
    void flush(Stream &stream);
    void put(Stream &stream, QByteArrayView bytes, bool last = false);
    void failed(Stream &stream, const QString &text);

    Stream m_out{stdout};
    Stream m_err{stderr};
    Stream *m_last = nullptr;
    QString m_outputError;
};

} // namespace glossmere
