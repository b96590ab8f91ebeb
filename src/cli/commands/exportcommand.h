#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace glossmere {

struct EntryFormat;
class EntryTable;
class Report;

// fxt export [--format csv|tsv|json] FILE: the entries, as UTF-8, on
// standard output.
class ExportCommand
{
public:
    static void run(const QStringList &arguments, Report &report);

private:
    static void checkHoldable(const QString &input, const QByteArray &content,
                              const EntryTable &table, const EntryFormat &format);
    static QString entryProblem(QByteArrayView key, QByteArrayView text, const EntryFormat &format);
};

} // namespace glossmere
