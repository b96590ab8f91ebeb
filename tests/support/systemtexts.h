#pragma once

#include <QString>

namespace glossmere {

// The system's own words for the failures the tests provoke, as messages
// pass them on (without the final full stop): the C library's where the
// program asks it, Windows' own (FormatMessage) where it calls Windows.
// Asked of the system, not spelled out: Wine's words are not Windows'.
namespace SystemTexts {

// Opening a file that is not there, in a folder that is.
QString fileNotFound();
// Opening a file in a folder that is not there.
QString pathNotFound();
// The C runtime's text for an errno value (strerror), on every system.
QString cRuntime(int errnoValue);

} // namespace SystemTexts

// A file the test process cannot open for reading while this lives: no
// read permission on POSIX (which root passes: available() is false there),
// held open for the sole use of a handle of its own on Windows, which has
// no file without read permission for its owner.
class UnreadableFile
{
public:
    explicit UnreadableFile(const QString &path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

    // Whether the file is unreadable for this process now.
    bool available() const { return m_available; }
    // Why not, when it is not.
    static QString unavailableReason();
    // Why opening it fails, as the message says it: no permission on
    // POSIX; on Windows that another program has it.
    static QString reason();
    // Whether such a file also cannot be replaced by another (Windows,
    // where it is held for sole use).
    static bool blocksReplacing();

private:
    QString m_path;
    bool m_available = false;
    void *m_handle = nullptr;
};

} // namespace glossmere
