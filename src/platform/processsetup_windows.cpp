#include "processsetup.h"

#include <fcntl.h>
#include <io.h>

namespace glossmere {

// Windows has no file-size signal: a write past a quota fails with an
// error. Its C runtime keeps descriptors 0 to 2 for the standard streams
// whether or not the program was given them, so no file opened takes
// their place.
//
// The standard streams carry bytes: in the C runtime's text mode a line
// break written would become CR LF (a CR LF file piped through "fxt fmt"
// came out with CR CR LF) and a byte 26 read would end the input.
void ProcessSetup::prepare()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        ::_setmode(descriptor, _O_BINARY);
}

} // namespace glossmere
