#pragma once

#include <QString>

#include <cstddef>
#include <functional>

namespace glossmere {

class EntryTable;

// Saves an entry table as an FXT file, safely (see SafeFileWriter). A
// table whose file would be too large to be read again is refused before
// anything is written.
class FxtWriter
{
public:
    static void write(const EntryTable &table, const QString &path);
    // The same with check run just before the content goes into place (see
    // SafeFileWriter::setCheck); the hash of what was written goes to
    // *written.
    static void write(const EntryTable &table, const QString &path,
                      const std::function<void()> &check, std::size_t *written = nullptr);
};

} // namespace glossmere
