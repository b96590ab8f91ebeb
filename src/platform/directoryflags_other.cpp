#include "directoryflags.h"

bool DirectoryFlags::forbidsReplacing(const QString &)
{
    // Only Linux file systems have append-only folders.
    return false;
}
