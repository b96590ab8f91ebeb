#pragma once

namespace glossmere {

// The two cells of an entry, in the order the grid shows them and a file
// line holds them: the key, then the text. The table, its history and its
// search all number them so.
struct EntryColumns
{
    enum Column
    {
        KeyColumn = 0,
        TextColumn = 1
    };
    static constexpr int columnCount = 2;
};

} // namespace glossmere
