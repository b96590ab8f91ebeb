/*
 * Loads an FXT file into an entry table. The content is cut at its first NUL and handed to a bulk
 * load of the table, which scans it line by line and appends the key and text spans of each line
 * parsed as an entry. A NUL is reported only after the load has finished with what came before it.
 */
#include "fxtreader.h"

#include "documenterror.h"
#include "entrytable.h"
#include "filecontent.h"
#include "fxtformat.h"
#include "fxtlinescanner.h"

#include <algorithm>

void FxtReader::read(const QString &path, EntryTable &table)
{
    load(FileContent::read(path), table, path);
}

void FxtReader::load(QByteArray content, EntryTable &table, const QString &sourceName)
{
    // A NUL byte ends the text; what follows it is not read.
    const qsizetype nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    {
        // The load owns the content from here, and the appended spans are offsets into it.
        EntryTable::BulkLoad load(table, std::move(content));
        const QByteArrayView text = load.content();
        load.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
        FxtLineScanner scanner(text);
        FxtLineScanner::Line raw;
        while (scanner.next(raw)) {
            const FxtFormat::Line line = FxtFormat::parse(text, raw.start, raw.end);
            if (line.kind == FxtFormat::Line::Entry)
                load.append(line.keyStart, line.keyLength, line.textStart, line.textLength);
        }
        load.finish();
    }
    // Thrown after the block has ended the load, so the table keeps the entries read before the
    // NUL.
    if (nul >= 0)
        throw DocumentError::nulByte(sourceName);
}
