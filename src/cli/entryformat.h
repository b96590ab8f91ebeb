#pragma once

#include <QCommandLineOption>
#include <QString>

namespace glossmere {

class CommandParser;

// The formats entries are exported to and imported from.
class EntryFormat
{
public:
    enum Kind
    {
        Csv,
        Tsv,
        Json
    };

    // The --format option.
    static QCommandLineOption option();
    // The format the option names; when it is not given, the one the
    // extension of path names (".tsv", ".json"), else CSV. Raises a
    // UsageError for a name it does not know.
    static Kind chosen(const CommandParser &parser, const QString &path = {});
};

} // namespace glossmere
