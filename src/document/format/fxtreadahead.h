#pragma once

#include "diskfile.h"
#include "entrytable.h"

#include <QString>

#include <exception>
#include <thread>

namespace glossmere {

// A file read on a thread of its own while the program does other work:
// the editor starts reading the file it is started with before its
// application and window are made, which take about as long as a large
// file's read, and the window's open takes the result.
//
// It reads the file as FxtReader::read() does, the disk file taken first,
// into a table of its own; takeInto() hands over the entries, or the error
// the read raised, exactly as that read would have left them and raised it
// in the open itself.
class FxtReadAhead
{
public:
    // Starts reading path. Nothing is read, and path() is empty, for an
    // empty path, where memory is short or no thread can be started.
    explicit FxtReadAhead(const QString &path);
    // Waits for a read that was not taken.
    ~FxtReadAhead();
    FxtReadAhead(const FxtReadAhead &) = delete;
    FxtReadAhead &operator=(const FxtReadAhead &) = delete;

    const QString &path() const { return m_path; }
    // Waits until the read is done.
    void wait();
    // Waits for the read, then gives table (which must be empty) its entries
    // and disk the file as it was taken before the read; raises what the read
    // raised, with the entries read before it in table. Once only.
    void takeInto(EntryTable &table, DiskFile &disk);

private:
    // What the toolkit's start and the window take besides the file.
    static constexpr std::size_t startRoom = std::size_t(256) << 20;

    QString m_path;
    // Made here, on the thread that takes it; only the reading thread
    // touches it until wait() has joined that thread.
    EntryTable m_table;
    DiskFile m_disk;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace glossmere
