/*
 * Off Windows, Ctrl+Alt with a key never types a character.
 */
#include "keyboardconventions.h"

namespace glossmere {

bool KeyboardConventions::ctrlAltTypesCharacters()
{
    return false;
}

} // namespace glossmere
