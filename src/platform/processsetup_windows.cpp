#include "processsetup.h"

namespace glossmere {

// Windows has no file-size signal: a write past a quota fails with an
// error. Its C runtime keeps descriptors 0 to 2 for the standard streams
// whether or not the program was given them, so no file opened takes
// their place.
void ProcessSetup::prepare()
{
}

} // namespace glossmere
