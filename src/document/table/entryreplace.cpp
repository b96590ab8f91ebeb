/*
 * Applies a replacement to what an EntrySearch matched in an EntryTable, either for one match or
 * for every match at once, and describes the outcome. Both paths first turn the replacement into
 * code-page bytes, refusing it before anything changes if no cell could hold it. Both also check
 * each new key against the rules typing keeps. replaceOne edits a single cell between two seals of
 * the history. replaceAll gathers each cell's matches in one pass of the search, builds each
 * cell's new bytes, hands them all to setCells together, and counts the matches replaced and the
 * keys left unchanged with their reasons.
 */
#include "entryreplace.h"

#include "codepage.h"
#include "documenterror.h"
#include "entryrules.h"
#include "entrytable.h"

#include <algorithm>

namespace glossmere {

namespace {

// The replacement's bytes; what no cell could hold is refused as typing
// refuses it.
QByteArray replacementBytes(QStringView replacement)
{
    if (const QString problem = EntryRules::textProblem(replacement); !problem.isEmpty())
        throw DocumentError(problem);
    return CodePage::encode(replacement).value_or(QByteArray());
}

// The reason typing would refuse to turn the key before into after.
QString keyEditProblem(QByteArrayView before, QByteArrayView after)
{
    return EntryRules::keyEditProblem(CodePage::decode(before), CodePage::decode(after));
}

} // namespace

void EntryReplace::replaceOne(EntryTable &table, const EntrySearch::Match &match,
                              QStringView replacement)
{
    const QByteArray bytes = replacementBytes(replacement);
    const int row = int(match.position.entry);
    const bool key = match.position.column == EntryTable::KeyColumn;
    const QByteArrayView cell =
        key ? table.keyOf(match.position.entry) : table.textOf(match.position.entry);
    QByteArray after = cell.toByteArray();
    // The match's offset and length are bytes of the cell as it stands now, so they only hold if
    // the table has not changed since the search found the match.
    after.replace(match.position.offset, match.length, bytes);
    if (key) {
        // Only keys are checked here; a text's new bytes come only from the replacement, which
        // replacementBytes has already judged.
        if (const QString problem = keyEditProblem(cell, after); !problem.isEmpty())
            throw DocumentError(problem);
    }
    // A step of its own, not a part of the typing of the cell.
    table.history().seal();
    if (key)
        table.setKey(row, after);
    else
        table.setText(row, after);
    // Sealing again keeps the next typing in this cell out of the replacement's step.
    table.history().seal();
}

EntryReplace::Result EntryReplace::replaceAll(EntryTable &table, const EntrySearch &search,
                                              QStringView replacement)
{
    const QByteArray bytes = replacementBytes(replacement);
    Result result;
    std::vector<EntryTable::CellEdit> edits;
    std::vector<qsizetype> matchesOf; // of each edit

    // The matches of a cell come one after the other: the cell is made
    // when the next one is in another cell.
    qsizetype entry = -1;
    int column = 0;
    std::vector<qsizetype> offsets;
    const auto makeCell = [&] {
        if (offsets.empty())
            return;
        const QByteArrayView cell =
            column == EntryTable::KeyColumn ? table.keyOf(entry) : table.textOf(entry);
        QByteArray after;
        // Room for the cell with each match's length traded for the replacement's: a 10-byte cell
        // with 2 matches of 3 bytes replaced by 5 bytes needs 10 + 2 × (5 − 3) = 14.
        after.reserve(cell.size() + qsizetype(offsets.size()) * (bytes.size() - search.length()));
        qsizetype from = 0;
        for (const qsizetype at : offsets) {
            // Copies the bytes up to the match, then the replacement, then skips the match;
            // matches never overlap, so from never passes at.
            after.append(cell.sliced(from, at - from)).append(bytes);
            from = at + search.length();
        }
        after.append(cell.sliced(from));
        if (column == EntryTable::KeyColumn) {
            // A key the rules refuse is left whole with its reason, and none of its matches count
            // as replaced.
            if (QString problem = keyEditProblem(cell, after); !problem.isEmpty()) {
                result.keysLeft.push_back({entry, CodePage::decode(cell), std::move(problem)});
                offsets.clear();
                return;
            }
        }
        edits.push_back({entry, column, std::move(after)});
        matchesOf.push_back(qsizetype(offsets.size()));
        offsets.clear();
    };
    search.visitMatches(table, 0, table.entryCount(), [&](const EntrySearch::Match &match) {
        if (match.position.entry != entry || match.position.column != column)
            makeCell();
        entry = match.position.entry;
        column = match.position.column;
        offsets.push_back(match.position.offset);
        return true;
    });
    // The last cell's matches have no later match in another cell to make them.
    makeCell();

    for (const qsizetype matches : matchesOf)
        result.replaced += matches;
    // setCells reports each edit it cannot make; the edit's index in edits finds the match count
    // to take back, and the key named is the cell as it still stands.
    table.setCells(edits, [&](const EntryTable::CellEdit &edit, const DocumentError &error) {
        result.replaced -= matchesOf[std::size_t(&edit - edits.data())];
        result.keysLeft.push_back(
            {edit.entry, CodePage::decode(table.keyOf(edit.entry)), error.message()});
    });
    // Keys refused by the rules arrive in table order, and those setCells refused come after them;
    // sorting by entry merges the two.
    std::stable_sort(result.keysLeft.begin(), result.keysLeft.end(),
                     [](const LeftKey &a, const LeftKey &b) { return a.entry < b.entry; });
    return result;
}

QString EntryReplace::summary(const Result &result)
{
    QString text = QStringLiteral("%1 replaced").arg(result.replaced);
    const qsizetype left = qsizetype(result.keysLeft.size());
    if (left == 0)
        return text;
    text += left == 1 ? QStringLiteral("; 1 key left as it was: ")
                      : QStringLiteral("; %1 keys left as they were: ").arg(left);
    QStringList named;
    // Names at most keysNamed keys: with 5 left and keysNamed 3, three are named and "..."
    // follows.
    for (qsizetype i = 0; i < std::min<qsizetype>(left, keysNamed); ++i) {
        const LeftKey &key = result.keysLeft[std::size_t(i)];
        named.append(QStringLiteral("%1 (%2)").arg(key.key, key.reason));
    }
    if (left > keysNamed)
        named.append(QStringLiteral("..."));
    return text + named.join(QStringLiteral(", "));
}

} // namespace glossmere
