#pragma once

#include <QString>

namespace glossmere {

// File-system flags of a folder.
class DirectoryFlags
{
public:
    // Whether the folder keeps its files from being replaced or removed
    // (append-only or immutable), so that a file cannot be saved there by a
    // temporary file and a rename.
    static bool forbidsReplacing(const QString &folder);
};

} // namespace glossmere
