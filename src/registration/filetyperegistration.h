#pragma once

#include <QString>

// Registers the program as the opener of a file type, for the platform it
// runs on: the classes registry on Windows (WindowsRegistration), the
// freedesktop.org MIME and desktop-entry files elsewhere on Unix
// (XdgRegistration). Run at every start, so that a moved program points the
// registration at its new path; nothing is read back or removed.
namespace glossmere::FileTypeRegistration {

// extension with its dot (".fxt"); typeName names the type, description the
// program; placeholder stands for the file in the Windows command;
// iconIndex picks the type's icon among the program's (0 the program icon,
// 1 the document icon); verb is the Windows shell verb. Returns whether
// every write succeeded. Never throws: every failure ends in false.
bool registerFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &programPath, const QString &placeholder, int iconIndex,
                      const QString &verb) noexcept;

} // namespace glossmere::FileTypeRegistration
