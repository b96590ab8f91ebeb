#include "fxtreader.h"

#include "diskfile.h"
#include "documenterror.h"
#include "editorreading.h"
#include "entrytable.h"
#include "filecontent.h"
#include "fxtlinescanner.h"

namespace glossmere {

void FxtReader::read(const QString &path, EntryTable &table)
{
    load(FileContent::read(path), table, path);
}

void FxtReader::read(const QString &path, EntryTable &table, DiskFile &disk)
{
    QByteArray content = FileContent::read(path);
    disk.setContent(content);
    load(std::move(content), table, path);
}

void FxtReader::load(QByteArray content, EntryTable &table, const QString &sourceName)
{
    qsizetype nulLine = 0;
    qsizetype lineCount = 0;
    {
        // The table keeps the whole content, what follows a NUL byte too:
        // cut off, the content would be copied whenever the caller still
        // holds it.
        EntryTable::BulkLoad load(table, std::move(content));
        const EditorReading reading(load.content());
        load.reserve(reading.entryBound());
        reading.readEntries([&](std::uint32_t hash) { load.prefetch(hash); },
                            [&](const EditorReading::Entry &entry) {
                                try {
                                    load.append({entry.keyStart, entry.keyLength, entry.textStart,
                                                 entry.textLength, entry.equals, entry.hash,
                                                 entry.line});
                                } catch (DocumentError &error) {
                                    // Where reading stopped, for those who report it by line.
                                    const QByteArrayView key = reading.content().sliced(
                                        entry.keyStart, entry.equals < 0 ? entry.keyLength : entry.equals);
                                    error.atLine(entry.line, key.toByteArray(),
                                                 reading.lineOfEntry(error.existingEntry()))
                                        .ofLines(FxtLineScanner::lineCount(load.content()));
                                    throw;
                                }
                            });
        nulLine = reading.nulLine();
        if (nulLine > 0)
            lineCount = FxtLineScanner::lineCount(load.content());
    }
    if (nulLine > 0)
        throw DocumentError::nulByte(sourceName).atLine(nulLine).ofLines(lineCount);
}

} // namespace glossmere
