#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCommandLineOption>
#include <QString>

namespace glossmere {

class CommandParser;
class EntryImporter;
class EntryTable;

// A format entries are exported to and imported from, all in UTF-8. The
// table of them, formats[], is what --format chooses from, what the
// extension of an import's input is matched against and what the help and
// the usage error list, so that a format is added by a row of it.
struct EntryFormat
{
    const char *name;        // as --format names it, lower case
    const char *extension;   // of the files an import takes it for, lower case
    const char *description; // for the help of --format
    // Reads text into importer: the entries, and the problems of its syntax.
    void (*read)(const QByteArray &text, EntryImporter &importer);
    // Takes every entry of text into table, which must be empty, where text
    // has nothing read() would refuse and the format knows it at a glance,
    // and returns true; else false, the table still empty, for read() to
    // find what there is. Null where read() is all there is.
    bool (*load)(const QByteArray &text, EntryTable &table);
    // Every entry of table, key and text in table order.
    QByteArray (*write)(const EntryTable &table);
    // The reason the format cannot hold an entry, or an empty string; null
    // when it holds every entry.
    QString (*problem)(QByteArrayView key, QByteArrayView text);

    // The first one is taken when nothing names a format.
    static const EntryFormat formats[];

    // The --format option.
    static QCommandLineOption option();
    // The format the option names; when it is not given, the one whose
    // extension path has, else the first. Raises a UsageError for a name it
    // does not know.
    static const EntryFormat &chosen(const CommandParser &parser, const QString &path = {});
};

} // namespace glossmere
