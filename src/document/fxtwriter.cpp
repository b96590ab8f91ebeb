#include "fxtwriter.h"

#include "fxtformat.h"
#include "safefilewriter.h"

void FxtWriter::write(const EntryTable &table, const QString &path)
{
    SafeFileWriter::write(path, FxtFormat::serialize(table));
}
