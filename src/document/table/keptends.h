#pragma once

#include <QtGlobal>

#include <algorithm>

namespace glossmere {

// What an edit from before to after kept: the longest start the two share,
// and the longest end they share besides it, so that what lies between is
// all the edit changed. For bytes and for UTF-16 alike.
struct KeptEnds
{
    qsizetype start = 0;
    qsizetype end = 0;

    template <typename View> static KeptEnds of(const View &before, const View &after)
    {
        KeptEnds kept;
        const qsizetype shorter = std::min<qsizetype>(before.size(), after.size());
        while (kept.start < shorter && before[kept.start] == after[kept.start])
            ++kept.start;
        while (kept.end < shorter - kept.start &&
               before[before.size() - 1 - kept.end] == after[after.size() - 1 - kept.end])
            ++kept.end;
        return kept;
    }
};

} // namespace glossmere
