#pragma once

#include <QString>

#include <cstdint>

namespace glossmere {

// The advisory lock a save of Glossmere's programs holds from its last look
// at the file (is it still the one that was read?) until the new content is
// in place, so that two saves of the editor and fxt to one file never
// interleave: the second one looks only once the first is done, and sees
// that the file changed. Other programs do not ask for it.
//
// Where there is nothing to lock (no file yet) or the system has no locks
// for the file, the save goes on without one.
class SaveLock
{
public:
    SaveLock() = default;
    ~SaveLock();
    SaveLock(const SaveLock &) = delete;
    SaveLock &operator=(const SaveLock &) = delete;

    // Waits for the lock of the file at path (its links followed); false
    // where it cannot be had.
    bool lock(const QString &path);
    void unlock();
    bool isLocked() const { return m_handle != invalid; }

private:
    static constexpr std::intptr_t invalid = -1;
    std::intptr_t m_handle = invalid;
};

} // namespace glossmere
