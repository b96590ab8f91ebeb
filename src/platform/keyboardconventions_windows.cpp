#include "keyboardconventions.h"

bool KeyboardConventions::ctrlAltTypesCharacters()
{
    return true;
}
