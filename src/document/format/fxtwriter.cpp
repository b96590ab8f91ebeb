#include "fxtwriter.h"

#include "diskfile.h"
#include "documenterror.h"
#include "entrytable.h"
#include "filecontent.h"
#include "fxtformat.h"
#include "safefilewriter.h"

namespace glossmere {

void FxtWriter::write(const EntryTable &table, const QString &path)
{
    write(table, path, {});
}

void FxtWriter::write(const EntryTable &table, const QString &path,
                      const std::function<void()> &check, std::size_t *written)
{
    // Every line gets CR LF: a file read with LF line ends grows on saving,
    // and past the reader's limit it could never be opened again.
    if (FxtFormat::serializedSize(table) > FileContent::maximumSize)
        throw DocumentError::fileTooLargeToSave(path);
    SafeFileWriter file(path);
    file.setCheck(check);
    ContentHash hash;
    FxtFormat::serialize(table, [&](QByteArrayView piece) {
        file.write(piece);
        if (written)
            hash.add(piece);
    });
    file.commit();
    // What Go to and the messages count from now on.
    table.linesWritten(FxtFormat::headerLineCount, FxtFormat::hasLine);
    if (written)
        *written = hash.result();
}

} // namespace glossmere
