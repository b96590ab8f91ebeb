#include "windowsregistration.h"

#include "commandline.h"

#include <windows.h>

namespace glossmere::WindowsRegistration {

namespace {

// Creates or opens root\key and sets its default value.
bool setDefaultValue(HKEY root, const std::string &key, const std::string &value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const auto *data = reinterpret_cast<const BYTE *>(value.c_str());
    const auto size = static_cast<DWORD>(value.size() + 1); // with the NUL
    const bool written = RegSetValueExA(handle, nullptr, 0, REG_SZ, data, size) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return written;
}

} // namespace

bool registerFileType(const std::string &extension, const std::string &typeName,
                      const std::string &description, const std::string &programPath,
                      const std::string &placeholder, int iconIndex, const std::string &verb)
{
    if (programPath.empty())
        return false;
    const std::string quote = "\"";
    const std::string values[][2] = {
        {extension, typeName},
        {typeName, description},
        {typeName + "\\DefaultIcon", programPath + "," + std::to_string(iconIndex)},
        {typeName + "\\Shell\\" + verb + "\\Command",
         quote + programPath + quote + " " + quote + placeholder + quote},
    };
    for (const auto &[key, value] : values) {
        if (!setDefaultValue(HKEY_CLASSES_ROOT, key, value))
            return false;
    }
    return true;
}

std::string programPath()
{
    char buffer[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path that filled the buffer was cut short: registering it would
    // point the file type at a program that is not there.
    if (length == 0 || length > MAX_PATH)
        return {};
    return std::string(buffer, length);
}

std::string firstArgument()
{
    return CommandLine::firstArgument(GetCommandLineA());
}

} // namespace glossmere::WindowsRegistration
