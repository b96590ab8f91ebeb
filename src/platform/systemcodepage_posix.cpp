#include "systemcodepage.h"

#include <cstdlib>

namespace glossmere::SystemCodePage {

int number()
{
    // POSIX order: LC_ALL overrides LC_CTYPE, which overrides LANG; a
    // variable set to the empty string counts as not set.
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return forLocale(value);
    }
    return 1252;
}

} // namespace glossmere::SystemCodePage
