#pragma once

#include <QStringList>

namespace glossmere {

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
    static void write(const EntryImporter &importer, const QString &output, Report &report);
    static QString codePageAdvice(qsizetype entries);
};

} // namespace glossmere
