/*
 * Splits the process's wide command line and returns its words as text.
 */
#include "systemarguments.h"

#include <windows.h>

#include <shellapi.h>

namespace glossmere {

std::optional<QStringList> SystemArguments::words()
{
    int count = 0;
    LPWSTR *words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words)
        return std::nullopt;
    QStringList result;
    // Index 0 is the program's name, so it is left out.
    for (int i = 1; i < count; ++i)
        result.append(QString::fromWCharArray(words[i]));
    ::LocalFree(words);
    return result;
}

} // namespace glossmere
