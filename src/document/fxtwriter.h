#pragma once

#include <QString>

namespace glossmere {

class EntryTable;

// Saves an entry table as an FXT file, safely (see SafeFileWriter).
class FxtWriter
{
public:
    static void write(const EntryTable &table, const QString &path);
};

} // namespace glossmere
