#include "windowsregistration.h"

#include "commandline.h"

#include <windows.h>

#include <shlobj.h>

namespace glossmere::WindowsRegistration {

namespace {

constexpr std::size_t longestPath = 32767;

// Creates or opens root\key and sets its default value.
bool setDefaultValue(HKEY root, const std::wstring &key, const std::wstring &value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const auto *data = reinterpret_cast<const BYTE *>(value.c_str());
    const auto size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)); // with the NUL
    const bool written = RegSetValueExW(handle, nullptr, 0, REG_SZ, data, size) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return written;
}

} // namespace

bool registerFileType(const std::wstring &extension, const std::wstring &typeName,
                      const std::wstring &description, const std::wstring &programPath,
                      const std::wstring &placeholder, int iconIndex, const std::wstring &verb)
{
    if (programPath.empty())
        return false;
    const std::wstring quote = L"\"";
    const std::wstring values[][2] = {
        {extension, typeName},
        {typeName, description},
        {typeName + L"\\DefaultIcon", programPath + L"," + std::to_wstring(iconIndex)},
        {typeName + L"\\Shell\\" + verb + L"\\Command",
         quote + programPath + quote + L" " + quote + placeholder + quote},
    };
    bool written = true;
    int steps = 0;
    for (const auto &[key, value] : values) {
        if (!setDefaultValue(HKEY_CURRENT_USER, std::wstring(userClassesKey) + L"\\" + key,
                             value)) {
            written = false;
            break;
        }
        ++steps;
    }
    // Then the same through HKEY_CLASSES_ROOT. On Windows these writes land
    // in the user's keys just made (a key the user has takes the writes of
    // the merged view), so they change nothing there; a system with one set
    // of classes only, such as Wine, sees nothing but HKEY_CLASSES_ROOT.
    // Their result does not count: an unelevated program may be refused.
    for (const auto &[key, value] : values) {
        if (steps == 0 || !setDefaultValue(HKEY_CLASSES_ROOT, key, value))
            break;
    }
    // Explorer keeps the associations it has read; without the notice a
    // moved program's new command or icon shows only after the next logon.
    if (steps > 0)
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return written;
}

std::wstring programPath()
{
    // A path that fills the buffer was cut short: the buffer grows until the
    // path fits, up to the longest path Windows has (32767 characters). A
    // program in a folder deeper than MAX_PATH is registered in full.
    std::wstring path(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() > longestPath)
            return {};
        path.resize(path.size() * 2);
    }
}

std::wstring commandLine()
{
    return GetCommandLineW();
}

std::wstring firstArgument()
{
    return CommandLine::firstArgument(std::wstring_view(commandLine()));
}

} // namespace glossmere::WindowsRegistration
