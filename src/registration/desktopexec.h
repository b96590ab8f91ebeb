#pragma once

#include <QString>

// The Exec line of a desktop entry that starts a program with one file, by
// the quoting rules of freedesktop.org desktop entries.
namespace glossmere::DesktopExec {

// The line as it stands in the file after "Exec=": the program, a blank and
// fieldCode. A program with a reserved character (a blank, a quote, a shell
// character) is quoted: in double quotes, with a backslash before " ` $ and
// \. A literal % is doubled. Then the string escapes of the key file are
// applied, so that each of those backslashes is doubled. A program without
// reserved characters stays unquoted, as tools that take the first word of
// the line (xdg-mime) read it.
QString line(const QString &program, const QString &fieldCode);

// Whether a launcher can start program from that line: an absolute path
// without control characters and without "%", which GIO does not undo
// before it looks for the program. Such a program is not registered.
bool isLaunchable(const QString &program);

} // namespace glossmere::DesktopExec
