/*
 * On Windows, Ctrl+Alt with a key may type a character, since AltGr arrives that way.
 */
#include "keyboardconventions.h"

namespace glossmere {

bool KeyboardConventions::ctrlAltTypesCharacters()
{
    return true;
}

} // namespace glossmere
