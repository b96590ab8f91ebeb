#pragma once

#include <QString>

namespace glossmere {

class EntryTable;

// Saves an entry table as an FXT file, safely (see SafeFileWriter). A
// table whose file would be too large to be read again is refused before
// anything is written.
class FxtWriter
{
public:
    static void write(const EntryTable &table, const QString &path);
};

} // namespace glossmere
