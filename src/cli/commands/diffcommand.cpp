/*
 * Runs fxt diff: both files are loaded whole into EntryTables, each made into a Side that keeps
 * its keyed entries in file order, with a KeyPositions index to find them by key. compare walks
 * the new side in order, reporting each entry that is added or changed, and puts each removed
 * entry of the old side where it stood relative to the entries both sides share. A summary line
 * follows, and any difference is reported as a problem found.
 */
#include "diffcommand.h"

#include "commandparser.h"
#include "displaytext.h"
#include "entrytable.h"
#include "fxtinput.h"
#include "inputfile.h"
#include "report.h"

namespace glossmere {

namespace {

// A file that cannot be loaded whole is reported with this and not compared.
const QString notCompared = QStringLiteral("not compared: the editor cannot read it whole");

} // namespace

void DiffCommand::run(const QStringList &arguments, Report &report)
{
    CommandParser parser(
        QStringLiteral("diff"), QStringLiteral("[options] OLD NEW"),
        QStringLiteral("Compares two FXT files by key, ignoring case: the entries added to NEW,\n"
                       "removed from OLD and those whose text changed, in the order of NEW, then\n"
                       "a summary line."));
    parser.addArgument(QStringLiteral("OLD"), QStringLiteral("The old FXT file; \"-\" reads "
                                                             "standard input."));
    parser.addArgument(QStringLiteral("NEW"), QStringLiteral("The new FXT file; \"-\" reads "
                                                             "standard input."));
    parser.setEpilogue(
        QStringLiteral("Exit status: 0 no differences, 1 the files differ, 2 a usage error or a\n"
                       "file that cannot be read whole.\n"));
    if (!parser.parse(arguments, 2, 2, report.console()))
        return;
    const QStringList names = parser.arguments();
    // Standard input can only be read once.
    if (InputFile::isStandardInput(names[0]) && InputFile::isStandardInput(names[1]))
        parser.fail(QStringLiteral("Only one of OLD and NEW can be standard input."));
    EntryTable oldTable;
    EntryTable newTable;
    FxtInput::load(names[0], oldTable, notCompared, Report::Failure);
    FxtInput::load(names[1], newTable, notCompared, Report::Failure);
    // A Side holds views, which own nothing, so the tables must outlive old and changed.
    const Side old(oldTable);
    const Side changed(newTable);
    Counts counts;
    compare(old, changed, report, counts);
    report.result(
        summary(InputFile::displayName(names[0]), InputFile::displayName(names[1]), counts));
    // Any difference at all counts as a problem found, as the exit status 1 of the epilogue says.
    if (counts.added + counts.removed + counts.changed > 0)
        report.problemsFound();
}

DiffCommand::Side::Side(const EntryTable &table)
{
    // The count is an upper bound, as entries without a key are skipped.
    entries.reserve(static_cast<std::size_t>(table.entryCount()));
    keys.reserve(static_cast<std::size_t>(table.entryCount()));
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        if (key.isEmpty())
            return; // no key to compare by; the editor's save drops it
        // The key gets the index push_back gives the entry next.
        keys.add(key, static_cast<qsizetype>(entries.size()));
        entries.push_back({key, text});
    });
}

void DiffCommand::compare(const Side &old, const Side &changed, Report &report, Counts &counts)
{
    // One list per slot: removed[0] goes before the first entry of changed, removed[i + 1] after
    // entry i.
    const auto removed = removedAfter(old, changed);
    reportRemoved(old, removed[0], report, counts);
    for (std::size_t i = 0; i < changed.entries.size(); ++i) {
        const Entry &entry = changed.entries[i];
        // A negative position means old has no entry with this key.
        const qsizetype before = old.keys.find(entry.key);
        if (before < 0) {
            ++counts.added;
            report.result(
                QStringLiteral("added   %1 %2")
                    .arg(DisplayText::escaped(entry.key), DisplayText::quoted(entry.text)));
        } else if (const QByteArrayView was = old.entries[std::size_t(before)].text;
                   was != entry.text) {
            ++counts.changed;
            report.result(QStringLiteral("changed %1 %2 -> %3")
                              .arg(DisplayText::escaped(entry.key), DisplayText::quoted(was),
                                   DisplayText::quoted(entry.text)));
        }
        // Reported after entry i, the removed entries keep the place they had in old.
        reportRemoved(old, removed[i + 1], report, counts);
    }
}

// The entries of old that changed lacks, by the place they take in its
// order: after the entry of changed that the last entry before them both
// have is at (the list at 0 goes first).
std::vector<std::vector<qsizetype>> DiffCommand::removedAfter(const Side &old, const Side &changed)
{
    // For example, old A B C D and new A D E: A is found at 0, so the anchor becomes 1; B and C
    // are missing and go to removed[1]; D is found at 1, the anchor becomes 2. The output is then
    // B and C removed after A, then E added.
    std::vector<std::vector<qsizetype>> removed(changed.entries.size() + 1);
    std::size_t anchor = 0;
    for (std::size_t i = 0; i < old.entries.size(); ++i) {
        const qsizetype at = changed.keys.find(old.entries[i].key);
        if (at >= 0)
            anchor = static_cast<std::size_t>(at) + 1;
        else
            removed[anchor].push_back(static_cast<qsizetype>(i));
    }
    return removed;
}

void DiffCommand::reportRemoved(const Side &old, const std::vector<qsizetype> &removed,
                                Report &report, Counts &counts)
{
    for (qsizetype i : removed) {
        const Entry &entry = old.entries[static_cast<std::size_t>(i)];
        ++counts.removed;
        report.result(QStringLiteral("removed %1 %2")
                          .arg(DisplayText::escaped(entry.key), DisplayText::quoted(entry.text)));
    }
}

QString DiffCommand::summary(const QString &oldName, const QString &newName, const Counts &counts)
{
    const QString files = QStringLiteral("%1 -> %2: ").arg(oldName, newName);
    // For example "old.fxt -> new.fxt: 1 added, 2 removed, 0 changed".
    if (counts.added + counts.removed + counts.changed == 0)
        return files + QStringLiteral("no differences");
    return files + QStringLiteral("%1 added, %2 removed, %3 changed")
                       .arg(counts.added)
                       .arg(counts.removed)
                       .arg(counts.changed);
}

} // namespace glossmere
