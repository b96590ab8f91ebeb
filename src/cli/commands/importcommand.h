#pragma once

#include <QStringList>

namespace glossmere {

class DiskFile;
class EntryImporter;
class Report;

// fxt import [--format csv|tsv|json] INPUT -o OUT.fxt: an FXT file made
// from the entries of a CSV, TSV or JSON file, or nothing when any of them
// cannot be taken.
class ImportCommand
{
public:
    static void run(const QStringList &arguments, Report &report);

private:
    // existing: the output file as it was before the input was read.
    static void write(const EntryImporter &importer, const QString &output,
                      const DiskFile &existing, Report &report);
    static QString codePageAdvice(qsizetype entries);
};

} // namespace glossmere
