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

namespace {

// The icons the program carries, by index.
const char *const iconResources[] = {":/icons/app-icon.png", ":/icons/document-icon.png"};

// An update tool that takes longer than this is taken to hang.
constexpr int toolTimeoutMs = 30 * 1000;

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

const QString XdgRegistration::applicationId = QStringLiteral("glossmere");

bool XdgRegistration::registerFileType(const QString &extension, const QString &typeName,
                                       const QString &description, const QString &programPath,
                                       int iconIndex)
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

// Whether the arguments make files that say what they mean: an extension of
// letters and digits after its dot, names on one line, a program path that
// a desktop entry can start.
bool XdgRegistration::canRegister(const QString &extension, const QString &typeName,
                                  const QString &description, const QString &programPath)
{
    static const QRegularExpression simpleExtension(QStringLiteral("^\\.[A-Za-z0-9_+-]+$"));
    return simpleExtension.match(extension).hasMatch() && !hasControlCharacter(typeName) &&
           !hasControlCharacter(description) && DesktopExec::isLaunchable(programPath);
}

bool XdgRegistration::writeMimeType(const QString &dataHome, const QString &mimeType,
                                    const QString &suffix, const QString &typeName)
{
    const QString mime = dataHome + QStringLiteral("/mime");
    return writeFile(mime + QStringLiteral("/packages/%1-%2.xml").arg(applicationId, suffix),
                     mimeTypeXml(mimeType, suffix, typeName)) &&
           runTool(QStringLiteral("update-mime-database"), mime);
}

// The type's icon under the name the MIME type gives it, and the program's.
bool XdgRegistration::writeIcons(const QString &dataHome, const QString &mimeType,
                                 const QByteArray &documentIcon)
{
    const QString icons = dataHome + QStringLiteral("/icons/hicolor/48x48/");
    const QString iconName = QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QByteArray programIcon = iconImage(0);
    return !programIcon.isEmpty() &&
           writeFile(icons + QStringLiteral("mimetypes/") + iconName + QStringLiteral(".png"),
                     documentIcon) &&
           writeFile(icons + QStringLiteral("apps/") + applicationId + QStringLiteral(".png"),
                     programIcon);
}

bool XdgRegistration::writeDesktopEntry(const QString &dataHome, const QString &description,
                                        const QString &programPath, const QString &mimeType)
{
    const QString applications = dataHome + QStringLiteral("/applications");
    return writeFile(applications + QLatin1Char('/') + applicationId + QStringLiteral(".desktop"),
                     desktopEntry(description, programPath, mimeType)) &&
           runTool(QStringLiteral("update-desktop-database"), applications);
}

// A freedesktop.org base directory (XDG_DATA_HOME and the like): the variable
// when it holds an absolute path, else $HOME/fallback; empty without a home.
QString XdgRegistration::baseDirectory(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home))
        return {};
    return QDir::cleanPath(home + QLatin1Char('/') + fallback);
}

QByteArray XdgRegistration::mimeTypeXml(const QString &mimeType, const QString &suffix,
                                        const QString &typeName)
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

QByteArray XdgRegistration::desktopEntry(const QString &description, const QString &programPath,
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
QByteArray XdgRegistration::iconImage(int iconIndex)
{
    if (iconIndex < 0 || iconIndex >= int(std::size(iconResources)))
        return {};
    QFile file(QString::fromLatin1(iconResources[iconIndex]));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the default in mimeapps.list, keeping the rest of the file; a file
// that exists but cannot be read is left alone.
bool XdgRegistration::writeMimeApps(const QString &path, const QString &mimeType)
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
    return writeFile(path, MimeAppsList::withDefault(content, mimeType.toUtf8(), desktopId));
}

// Writes content to a temporary file beside path and renames it to path.
bool XdgRegistration::writeFile(const QString &path, const QByteArray &content)
{
    if (!makeFolder(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    return file.commit();
}

// Makes folder and the missing ones above it, for the user alone (0700),
// as freedesktop.org base directories must be.
bool XdgRegistration::makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder || !makeFolder(parent))
        return false;
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(folder).isDir();
}

// Runs one of the update tools of shared-mime-info and desktop-file-utils
// on folder; true when it was found and succeeded.
bool XdgRegistration::runTool(const QString &name, const QString &folder)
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
