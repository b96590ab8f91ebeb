#pragma once

namespace glossmere {

// How the platform's keyboards report the keys that type characters.
class KeyboardConventions
{
public:
    // Whether a key pressed with Ctrl and Alt together can type a
    // character. On Windows the AltGr key of international layouts arrives
    // as Ctrl+Alt ("@" on German, "ą" on Polish keyboards); elsewhere AltGr
    // is a modifier of its own, and Ctrl+Alt with a key is a command that
    // types nothing.
    static bool ctrlAltTypesCharacters();
};

} // namespace glossmere
