#include "fxtwriter.h"

#include "documenterror.h"
#include "filecontent.h"
#include "fxtformat.h"
#include "safefilewriter.h"

namespace glossmere {

void FxtWriter::write(const EntryTable &table, const QString &path)
{
    // Every line gets CR LF: a file read with LF line ends grows on saving,
    // and past the reader's limit it could never be opened again.
    if (FxtFormat::serializedSize(table) > FileContent::maximumSize)
        throw DocumentError::fileTooLargeToSave(path);
    SafeFileWriter file(path);
    FxtFormat::serialize(table, [&](QByteArrayView piece) { file.write(piece); });
    file.commit();
}

} // namespace glossmere
