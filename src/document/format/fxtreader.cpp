#include "fxtreader.h"

#include "diskfile.h"
#include "documenterror.h"
#include "editorreading.h"
#include "entrytable.h"
#include "filecontent.h"
#include "fxtlinescanner.h"
#include "parallelwork.h"

#include <array>
#include <optional>
#include <vector>

namespace glossmere {

namespace {

// Reads the entries of the reading's stretches into load: one, or two at
// once, each on a thread of its own.
void fill(EntryTable::BulkLoad &load, const EditorReading &reading,
          const QList<EditorReading::Stretch> &stretches)
{
    const bool both = stretches.size() > 1;
    std::vector<std::size_t> bounds;
    for (const EditorReading::Stretch &stretch : stretches)
        bounds.push_back(std::size_t(stretch.breaks.lineBound()));
    load.reserve(bounds);
    std::array<qsizetype, 2> lines{};
    ParallelWork::run(both, [&](int i) {
        EntryTable::BulkLoad::Part &part = load.part(std::size_t(i));
        lines[std::size_t(i)] =
            reading.readEntries(stretches[i], 1, [&part](const EditorReading::Entry &entry) {
                part.add({entry.keyStart, entry.keyLength, entry.textStart, entry.textLength,
                          entry.equals, entry.hash, entry.line});
            });
    });
    qsizetype before = 0;
    for (qsizetype i = 0; i < stretches.size(); ++i) {
        load.part(std::size_t(i)).setLinesBefore(before);
        before += lines[std::size_t(i)];
    }
}

} // namespace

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

void FxtReader::load(QByteArray content, EntryTable &table, const QString &sourceName, int threads)
{
    qsizetype nulLine = 0;
    qsizetype lineCount = 0;
    {
        // The table keeps the whole content, what follows a NUL byte too:
        // cut off, the content would be copied whenever the caller still
        // holds it.
        EntryTable::BulkLoad load(table, std::move(content));
        if (threads <= 0)
            threads = ParallelWork::threadsFor(load.content().size());
        QList<EditorReading::Stretch> stretches;
        std::optional<EditorReading> reading;
        try {
            reading.emplace(load.content(), threads, stretches);
            fill(load, *reading, stretches);
        } catch (...) {
            // What two threads could not do (a second one that does not
            // start, memory that runs short) one does again, as alone.
            if (threads == 1)
                throw;
            threads = 1;
            reading.emplace(load.content(), threads, stretches);
            fill(load, *reading, stretches);
        }
        try {
            load.index(threads > 1);
        } catch (DocumentError &error) {
            // Where reading stopped, for those who report it by line.
            error.ofLines(FxtLineScanner::lineCount(load.content()));
            throw;
        }
        nulLine = reading->nulLine();
        if (nulLine > 0)
            lineCount = FxtLineScanner::lineCount(load.content());
    }
    if (nulLine > 0)
        throw DocumentError::nulByte(sourceName).atLine(nulLine).ofLines(lineCount);
}

} // namespace glossmere
