#pragma once

#include <QByteArray>
#include <QString>

namespace glossmere {

class DiskFile;
class EntryTable;

// Fills an entry table from an FXT file.
class FxtReader
{
public:
    // Reads the file at path into table, which must be empty, by the
    // editor's reading of its lines (EditorReading). Raises DocumentError
    // when the file cannot be read whole, at a duplicate key and at a NUL
    // byte, with the line where reading stopped; the entries read before
    // the failure stay.
    static void read(const QString &path, EntryTable &table);
    // The same, giving disk the content as read (DiskFile::setContent).
    static void read(const QString &path, EntryTable &table, DiskFile &disk);
    // The same for content already in memory; sourceName names it in the
    // messages. Content of some size is read on two threads where the
    // machine has two cores or more, with the same entries, lines and
    // errors as on one; threads (1 or 2) says how many to use instead,
    // whatever the content and the machine.
    static void load(QByteArray content, EntryTable &table, const QString &sourceName,
                     int threads = 0);
};

} // namespace glossmere
