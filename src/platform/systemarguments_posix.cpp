/*
 * Always empty here: the command line exists only as bytes.
 */
#include "systemarguments.h"

namespace glossmere {

std::optional<QStringList> SystemArguments::words()
{
    return std::nullopt;
}

} // namespace glossmere
