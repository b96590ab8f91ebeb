#pragma once

#include <string>

// The Windows side of the file-type registration: the four default values
// of the classes registry that make Explorer open files of a type with the
// program. Plain Win32 API, free of Qt, so that it and its test are
// cross-compiled with mingw-w64.
namespace glossmere::WindowsRegistration {

// Writes, in this order, each as the default value (REG_SZ with its
// terminating NUL) of a key under HKEY_CLASSES_ROOT:
//   extension                              = typeName
//   typeName                               = description
//   typeName\DefaultIcon                   = programPath,iconIndex
//   typeName\Shell\verb\Command            = "programPath" "placeholder"
// The first failure ends the routine with false; what was written before
// it stays. Nothing is read back or removed. Strings are in the ANSI code
// page. An empty programPath writes nothing and returns false.
bool registerFileType(const std::string &extension, const std::string &typeName,
                      const std::string &description, const std::string &programPath,
                      const std::string &placeholder, int iconIndex, const std::string &verb);

// The full path of the running program (GetModuleFileNameA), at most
// MAX_PATH (260) characters; empty when it is longer.
std::string programPath();

// The first argument of the process's command line (GetCommandLineA) by
// the program's own rule, see CommandLine.
std::string firstArgument();

} // namespace glossmere::WindowsRegistration
