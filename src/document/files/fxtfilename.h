#pragma once

#include <QString>

namespace glossmere {

// File names of FXT documents.
class FxtFileName
{
public:
    // path with its extension replaced by ".fxt", or ".fxt" appended when
    // it has none. The extension starts at the last "." of the last path
    // component (after the last "/", "\" and ":").
    static QString withFxtExtension(const QString &path);
};

} // namespace glossmere
