#pragma once

#include <QString>

// The freedesktop.org side of the file-type registration, for the user who
// runs the program and without elevation: a MIME type for the extension, the
// program's desktop entry, their icons and the program as the type's default
// application, each file written through a temporary file and a rename.
namespace glossmere::XdgRegistration {

// The desktop entry's name (glossmere.desktop) and the program icon's.
extern const QString applicationId;

// Writes, under $XDG_DATA_HOME (default ~/.local/share) and
// $XDG_CONFIG_HOME (default ~/.config):
//   mime/packages/glossmere-EXT.xml   application/x-EXT: comment typeName,
//                                     glob *.EXT, a sub-class of text/plain;
//                                     then update-mime-database on mime/
//   icons/hicolor/48x48/mimetypes/application-x-EXT.png  icon iconIndex
//   icons/hicolor/48x48/apps/glossmere.png               icon 0
//   applications/glossmere.desktop    Name description, Exec programPath
//                                     %f; then update-desktop-database
//   mimeapps.list                     the default for application/x-EXT
// Icon 0 is the program icon, icon 1 the document icon. A file that already
// holds what it would get is left as it is, and an update tool runs only
// when a file it reads was written, or when its database (mime.cache,
// mimeinfo.cache) is missing or older than that file, as a start whose tool
// was missing or failed leaves it: a start that finds the registration in
// place writes nothing and starts no process. The first failure (a path
// that cannot be launched safely, a missing or failing update tool, a file
// that cannot be written) ends it with false; the arguments are checked
// before anything is written.
bool registerFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &programPath, int iconIndex);

} // namespace glossmere::XdgRegistration
