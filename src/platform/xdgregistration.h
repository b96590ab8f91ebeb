#pragma once

#include <QString>

// The freedesktop.org side of the file-type registration, for the user who
// runs the program and without elevation: a MIME type for the extension, the
// program's desktop entry, their icons and the program as the type's default
// application, each file written through a temporary file and a rename.
class XdgRegistration
{
public:
    // The desktop entry's name (glossmere.desktop) and the program icon's.
    static const QString applicationId;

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
    // Icon 0 is the program icon, icon 1 the document icon. The first
    // failure (a path that cannot be launched safely, a missing or failing
    // update tool, a file that cannot be written) ends it with false; the
    // arguments are checked before anything is written.
    static bool registerFileType(const QString &extension, const QString &typeName,
                                 const QString &description, const QString &programPath,
                                 int iconIndex);

private:
    static bool canRegister(const QString &extension, const QString &typeName,
                            const QString &description, const QString &programPath);
    static bool writeMimeType(const QString &dataHome, const QString &mimeType,
                              const QString &suffix, const QString &typeName);
    static bool writeIcons(const QString &dataHome, const QString &mimeType,
                           const QByteArray &documentIcon);
    static bool writeDesktopEntry(const QString &dataHome, const QString &description,
                                  const QString &programPath, const QString &mimeType);
    static QString baseDirectory(const char *variable, const QString &fallback);
    static QByteArray mimeTypeXml(const QString &mimeType, const QString &suffix,
                                  const QString &typeName);
    static QByteArray desktopEntry(const QString &description, const QString &programPath,
                                   const QString &mimeType);
    static QByteArray iconImage(int iconIndex);
    static bool writeMimeApps(const QString &path, const QString &mimeType);
    static bool writeFile(const QString &path, const QByteArray &content);
    static bool makeFolder(const QString &folder);
    static bool runTool(const QString &name, const QString &folder);
};
