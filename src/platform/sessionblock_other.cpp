/*
 * Does nothing on these platforms: set and clear ignore their arguments.
 */
#include "sessionblock.h"

namespace glossmere {

void SessionBlock::set(QWidget *, const QString &)
{
}

void SessionBlock::clear(QWidget *)
{
}

} // namespace glossmere
