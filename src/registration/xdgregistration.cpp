#include "xdgregistration.h"

#include "desktopexec.h"
#include "mimeappslist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace glossmere::XdgRegistration {

const QString applicationId = QStringLiteral("glossmere");

namespace {

// The icons the program carries, by index.
const char *const iconResources[] = {":/icons/app-icon.png", ":/icons/document-icon.png"};

// An update tool that takes longer than this is taken to hang.
constexpr int toolTimeoutMs = 30 * 1000;

// What became of one of the registration's files.
enum class FileWrite
{
    Failed,
    Unchanged,
    Replaced
};

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Whether the arguments make files that say what they mean: an extension of
// letters and digits after its dot, names on one line, a program path that
// a desktop entry can start.
bool canRegister(const QString &extension, const QString &typeName, const QString &description,
                 const QString &programPath)
{
    static const QRegularExpression simpleExtension(QStringLiteral("^\\.[A-Za-z0-9_+-]+$"));
    return simpleExtension.match(extension).hasMatch() && !hasControlCharacter(typeName) &&
           !hasControlCharacter(description) && DesktopExec::isLaunchable(programPath);
}

// A freedesktop.org base directory (XDG_DATA_HOME and the like): the variable
// when it holds an absolute path, else $HOME/fallback; empty without a home.
QString baseDirectory(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home))
        return {};
    return QDir::cleanPath(home + QLatin1Char('/') + fallback);
}

QByteArray mimeTypeXml(const QString &mimeType, const QString &suffix, const QString &typeName)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    writer.writeStartElement(QStringLiteral("mime-info"));
    writer.writeStartElement(QStringLiteral("mime-type"));
    writer.writeAttribute(QStringLiteral("type"), mimeType);
    writer.writeTextElement(QStringLiteral("comment"), typeName);
    writer.writeEmptyElement(QStringLiteral("sub-class-of"));
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("text/plain"));
    writer.writeEmptyElement(QStringLiteral("glob"));
    writer.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + suffix);
    writer.writeEndDocument();
    return xml;
}

QByteArray desktopEntry(const QString &description, const QString &programPath,
                        const QString &mimeType)
{
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Icon=%2\n"
                                         "Exec=%3\n"
                                         "Terminal=false\n"
                                         "MimeType=%4;\n"
                                         "Categories=Utility;TextEditor;\n")
                              .arg(description, applicationId,
                                   DesktopExec::line(programPath, QStringLiteral("%f")), mimeType);
    return entry.toUtf8();
}

// The PNG of icon iconIndex; empty for an index the program has no icon of.
QByteArray iconImage(int iconIndex)
{
    if (iconIndex < 0 || iconIndex >= int(std::size(iconResources)))
        return {};
    QFile file(QString::fromLatin1(iconResources[iconIndex]));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes folder and the missing ones above it, for the user alone (0700),
// as freedesktop.org base directories must be.
bool makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder || !makeFolder(parent))
        return false;
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(folder).isDir();
}

// Whether the file at path holds content, byte for byte. The size is looked
// at first, so that a file that differs is mostly not read.
bool holds(const QString &path, const QByteArray &content)
{
    if (QFileInfo(path).size() != content.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == content &&
           file.error() == QFileDevice::NoError;
}

// Writes content to a temporary file beside path and renames it to path,
// unless the file holds it already: every start registers anew, and a file
// left alone keeps the update tools from running again.
FileWrite writeFile(const QString &path, const QByteArray &content)
{
    if (holds(path, content))
        return FileWrite::Unchanged;
    if (!makeFolder(QFileInfo(path).absolutePath()))
        return FileWrite::Failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return FileWrite::Failed;
    return FileWrite::Replaced;
}

// Runs one of the update tools of shared-mime-info and desktop-file-utils
// on folder; true when it was found and succeeded.
bool runTool(const QString &name, const QString &folder)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {folder});
    if (!process.waitForFinished(toolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Brings the database that tool compiles in folder up to date with source,
// after source was written as write says. The tool runs when source was
// replaced, and also when the database is missing or older than source: the
// start that wrote source may have found the tool missing or failing, and
// the file alone, unchanged since, would never have it run again.
bool updateDatabase(const QString &tool, const QString &folder, const QString &database,
                    const QString &source, FileWrite write)
{
    if (write == FileWrite::Failed)
        return false;
    if (write == FileWrite::Unchanged) {
        const QFileInfo compiled(folder + QLatin1Char('/') + database);
        if (compiled.exists() && compiled.lastModified() >= QFileInfo(source).lastModified())
            return true;
    }
    return runTool(tool, folder);
}

bool writeMimeType(const QString &dataHome, const QString &mimeType, const QString &suffix,
                   const QString &typeName)
{
    const QString mime = dataHome + QStringLiteral("/mime");
    const QString package = mime + QStringLiteral("/packages/%1-%2.xml").arg(applicationId, suffix);
    const FileWrite write = writeFile(package, mimeTypeXml(mimeType, suffix, typeName));
    return updateDatabase(QStringLiteral("update-mime-database"), mime,
                          QStringLiteral("mime.cache"), package, write);
}

// The type's icon under the name the MIME type gives it, and the program's.
bool writeIcons(const QString &dataHome, const QString &mimeType, const QByteArray &documentIcon)
{
    const QString icons = dataHome + QStringLiteral("/icons/hicolor/48x48/");
    const QString iconName = QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QByteArray programIcon = iconImage(0);
    return !programIcon.isEmpty() &&
           writeFile(icons + QStringLiteral("mimetypes/") + iconName + QStringLiteral(".png"),
                     documentIcon) != FileWrite::Failed &&
           writeFile(icons + QStringLiteral("apps/") + applicationId + QStringLiteral(".png"),
                     programIcon) != FileWrite::Failed;
}

bool writeDesktopEntry(const QString &dataHome, const QString &description,
                       const QString &programPath, const QString &mimeType)
{
    const QString applications = dataHome + QStringLiteral("/applications");
    const QString entry =
        applications + QLatin1Char('/') + applicationId + QStringLiteral(".desktop");
    const FileWrite write = writeFile(entry, desktopEntry(description, programPath, mimeType));
    return updateDatabase(QStringLiteral("update-desktop-database"), applications,
                          QStringLiteral("mimeinfo.cache"), entry, write);
}

// Sets the default in mimeapps.list, keeping the rest of the file; a file
// that exists but cannot be read is left alone.
bool writeMimeApps(const QString &path, const QString &mimeType)
{
    QFile file(path);
    QByteArray content;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        file.close();
    }
    const QByteArray desktopId = (applicationId + QStringLiteral(".desktop")).toUtf8();
    const QByteArray updated = MimeAppsList::withDefault(content, mimeType.toUtf8(), desktopId);
    // The file was read just now: no need for writeFile to read it again.
    if (file.exists() && updated == content)
        return true;
    return writeFile(path, updated) != FileWrite::Failed;
}

} // namespace

bool registerFileType(const QString &extension, const QString &typeName, const QString &description,
                      const QString &programPath, int iconIndex)
{
    const QByteArray documentIcon = iconImage(iconIndex);
    const QString dataHome = baseDirectory("XDG_DATA_HOME", QStringLiteral(".local/share"));
    const QString configHome = baseDirectory("XDG_CONFIG_HOME", QStringLiteral(".config"));
    if (!canRegister(extension, typeName, description, programPath) || documentIcon.isEmpty() ||
        dataHome.isEmpty() || configHome.isEmpty())
        return false;
    const QString suffix = extension.mid(1).toLower();
    const QString mimeType = QStringLiteral("application/x-") + suffix;
    return writeMimeType(dataHome, mimeType, suffix, typeName) &&
           writeIcons(dataHome, mimeType, documentIcon) &&
           writeDesktopEntry(dataHome, description, programPath, mimeType) &&
           writeMimeApps(configHome + QStringLiteral("/mimeapps.list"), mimeType);
}

} // namespace glossmere::XdgRegistration
