#include "fxtreadahead.h"

#include "fxtreader.h"
#include "memoryroom.h"

#include <QFileInfo>

#include <cassert>
#include <system_error>

namespace glossmere {

FxtReadAhead::FxtReadAhead(const QString &path) : m_path(path)
{
    if (m_path.isEmpty())
        return;
    // While it reads, the toolkit starts, and the toolkit does not survive a
    // failed allocation everywhere: with little memory the open reads after
    // the window is made instead, as any later open does, where the read
    // fails cleanly first.
    const auto size = std::size_t(std::max<qint64>(QFileInfo(m_path).size(), 0));
    if (!MemoryRoom::available(size * 3 + startRoom)) {
        m_path.clear();
        return;
    }
    try {
        m_thread = std::thread([this] {
            try {
                m_disk = DiskFile::at(m_path);
                FxtReader::read(m_path, m_table, m_disk);
            } catch (...) {
                m_error = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        m_path.clear(); // no thread: the open reads the file itself
    }
}

FxtReadAhead::~FxtReadAhead()
{
    wait();
}

void FxtReadAhead::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void FxtReadAhead::takeInto(EntryTable &table, DiskFile &disk)
{
    assert(!m_path.isEmpty());
    wait();
    table.takeEntries(m_table);
    disk = m_disk;
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

} // namespace glossmere
