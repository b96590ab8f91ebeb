#pragma once

#include "entrysearch.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace glossmere {

class EntryTable;

// Replacing what an EntrySearch finds: the matches it counts, in keys and
// texts, left to right and never overlapping.
//
// A replaced key keeps the rules that typing keeps (EntryRules, and unique
// ignoring case): a key the replacement would break is left as it is, with
// the reason. A replacement that no cell could hold (a character the code
// page lacks, a line break) is refused before anything changes.
class EntryReplace
{
public:
    struct LeftKey
    {
        qsizetype entry;
        QString key;
        QString reason; // the table's own message
    };
    struct Result
    {
        qsizetype replaced = 0;        // matches
        std::vector<LeftKey> keysLeft; // in table order
    };

    // Replaces the match (which must be one that search finds in the
    // table as it is) as an edit of its cell of its own; raises
    // DocumentError with the rule's message when the cell may not hold the
    // result, the table unchanged.
    static void replaceOne(EntryTable &table, const EntrySearch::Match &match,
                           QStringView replacement);
    // Replaces every match as one step of the history; a Replace all that
    // changes nothing is no step.
    static Result replaceAll(EntryTable &table, const EntrySearch &search, QStringView replacement);
    // "57 replaced; 2 keys left as they were: MSN_A (...), MSN_B (...)",
    // naming the first few.
    static QString summary(const Result &result);

    static constexpr int keysNamed = 3;
};

} // namespace glossmere
