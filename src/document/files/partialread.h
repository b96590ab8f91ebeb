#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace glossmere {

class DocumentError;

// A file that Open could not read whole: a duplicate key or a NUL byte
// ended the reading at some line, or nothing could be read at all. The
// document then holds only the part that was read and is left untitled, so
// that Save cannot put that part in the file's place; this remembers which
// file it was, so that a Save As onto it (by any of its names) can say what
// replacing it would lose.
class PartialRead
{
public:
    // The reading of path failed with error, after entriesRead entries.
    PartialRead(const QString &path, const DocumentError &error, qsizetype entriesRead);

    // The error's own message, then where the reading stopped, what was not
    // read and why the document is untitled.
    QString message() const;

    QString path() const { return m_path; }
    // The lines before the one the reading stopped at: all that was read.
    qsizetype linesRead() const { return m_linesRead; }
    qsizetype entriesRead() const { return m_entriesRead; }
    // Whether path names the same file on the disk (through a link or
    // another name too).
    bool isFile(const QString &path) const;

private:
    struct FileNumber
    {
        std::uint64_t device;
        std::uint64_t file;
        friend bool operator==(const FileNumber &, const FileNumber &) = default;
    };
    static std::optional<FileNumber> numberOf(const QString &path);

    QString m_path;
    QString m_errorMessage;
    qsizetype m_line = 0;      // where reading stopped, 0 when nothing was read
    qsizetype m_firstLine = 0; // for a duplicate key, where the key was first
    qsizetype m_lineCount = 0;
    bool m_nul = false; // a NUL byte ended the reading inside its line
    qsizetype m_linesRead = 0;
    qsizetype m_entriesRead = 0;
    std::optional<FileNumber> m_number;
};

} // namespace glossmere
