/*
 * Reports the system's ANSI code page, narrowed to the single-byte Windows pages.
 */
#include "systemcodepage.h"

#include <windows.h>

namespace glossmere::SystemCodePage {

int number()
{
    const int page = static_cast<int>(GetACP());
    // A listed page comes back as it is, so 1251 gives 1251; 932 falls to the default, 1252.
    switch (page) {
    case 874:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        return page;
    default:
        return 1252; // a multi-byte page (932, 936, 949, 950) or another one
    }
}

} // namespace glossmere::SystemCodePage
