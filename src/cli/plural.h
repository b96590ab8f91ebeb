#pragma once

#include <QString>

namespace glossmere {

// Counts in words: "1 entry", "3 entries".
class Plural
{
public:
    static QString count(qsizetype n, const char *one, const char *many);
};

} // namespace glossmere
