#pragma once

#include <QStringList>

namespace glossmere {

class EntryTable;
class Report;

// fxt fmt [--check] FILE...: rewrites each file as the editor's Save would.
class FmtCommand
{
public:
    static void run(const QStringList &arguments, Report &report);

private:
    static void formatFile(const QString &name, bool checkOnly, Report &report);
    static void formatStandardInput(const EntryTable &table, const QByteArray &content,
                                    bool checkOnly, Report &report);
    static void reportUnformatted(const QString &input, const QByteArray &content,
                                  qsizetype difference, Report &report);
};

} // namespace glossmere
