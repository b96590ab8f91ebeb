#include "fxtwriter.h"

#include "fxtformat.h"
#include "safefilewriter.h"

namespace glossmere {

void FxtWriter::write(const EntryTable &table, const QString &path)
{
    SafeFileWriter file(path);
    FxtFormat::serialize(table, [&](QByteArrayView piece) { file.write(piece); });
    file.commit();
}

} // namespace glossmere
