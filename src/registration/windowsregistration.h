#pragma once

#include <string>

// The Windows side of the file-type registration: the four default values
// of the classes registry that make Explorer open files of a type with the
// program. Plain Win32 API, free of Qt, so that it and its test are
// cross-compiled with mingw-w64.
//
// Everything is UTF-16, through the wide functions: a program folder or a
// file name outside the ANSI code page (a Cyrillic user name on a Western
// system) is lost by the ANSI ones, which put "?" in its place.
namespace glossmere::WindowsRegistration {

// The classes key of the current user, below HKEY_CURRENT_USER, which
// HKEY_CLASSES_ROOT shows to that user over the machine's own classes.
inline constexpr wchar_t userClassesKey[] = L"Software\\Classes";

// Writes, in this order, each as the default value (REG_SZ with its
// terminating NUL) of a key of the user's classes:
//   extension                              = typeName
//   typeName                               = description
//   typeName\DefaultIcon                   = programPath,iconIndex
//   typeName\Shell\verb\Command            = "programPath" "placeholder"
// The first failure ends the routine with false; what was written before
// it stays. Nothing is read back or removed. The same values are then
// written through HKEY_CLASSES_ROOT, for systems whose classes are not
// per user; that may fail without changing the result. Once anything was
// written the shell is told that the associations changed. An empty
// programPath writes nothing and returns false.
//
// The user's classes, not the machine's: the program runs with the
// invoker's rights, and an unelevated program may not write the machine's
// classes, where writes to HKEY_CLASSES_ROOT go when the user has no such
// key yet; every start would fail.
bool registerFileType(const std::wstring &extension, const std::wstring &typeName,
                      const std::wstring &description, const std::wstring &programPath,
                      const std::wstring &placeholder, int iconIndex, const std::wstring &verb);

// The full path of the running program (GetModuleFileNameW), however
// long; empty when the system cannot tell.
std::wstring programPath();

// The command line of the process as the system holds it (GetCommandLineW).
std::wstring commandLine();

// The first argument of that command line by the program's own rule, see
// CommandLine.
std::wstring firstArgument();

} // namespace glossmere::WindowsRegistration
