#pragma once

#include <QString>
#include <QStringView>

#include <string>

// How the Windows side of the platform layer hands paths to the system's
// wide functions, and what it keeps from them.
namespace glossmere::WindowsPaths {

// path as the wide functions take it: backslashes, and from MAX_PATH (260)
// characters on the whole path in the \\?\ form, which the system takes at
// any length. The plain form of a longer path fails unless the system
// allows long paths (a setting of the machine that a program's manifest
// only asks for).
std::wstring native(const QString &path);

// Whether the file name (the last part of a path) is one that Windows
// keeps for a device wherever it stands: CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9 and the consoles CONIN$ and CONOUT$, in any case, with any
// extension and with blanks before it. Opened or written, such a name is
// the device, not a file: "nul.fxt" swallows a save, "con.fxt" waits on
// the console.
bool isReservedDeviceName(QStringView fileName);
// Whether the last part of path is such a name.
bool namesReservedDevice(const QString &path);
// The system part of the message for such a path.
QString reservedDeviceNameText(const QString &path);

} // namespace glossmere::WindowsPaths
