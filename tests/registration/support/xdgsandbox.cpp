/*
 * Builds a temporary home under the system temp folder, points HOME and the XDG variables at it,
 * and unsets the variables that name a desktop. Every change goes through setVariable or
 * unsetVariable, which record the earlier value in m_saved before touching the environment, so the
 * destructor can put it back. makeProgram writes a shell script that records its arguments,
 * NUL-separated, in the file named by GLOSSMERE_LAUNCH_LOG, and launchedArguments reads that file
 * back. makeProgram and makeDocument write under root(), creating missing folders first.
 */
#include "xdgsandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace glossmere {

namespace {

const char *const unsetVariables[] = {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP",
                                      "DESKTOP_SESSION",     "XDG_MENU_PREFIX",
                                      "KDE_FULL_SESSION",    "GNOME_DESKTOP_SESSION_ID"};

// Creates the parent folders first, and gives true only when the file opened and every byte of
// content was written; a failed mkpath shows up as the open failing.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The XXXXXX template lets QTemporaryDir pick a unique name, and the folder with everything in it
// is removed along with the object.
XdgSandbox::XdgSandbox(const QString &home)
    : m_dir(QDir::tempPath() + QStringLiteral("/glossmere-xdg-XXXXXX"))
{
    // home is appended as given, so a name containing a slash makes nested folders through mkpath.
    m_home = m_dir.path() + QLatin1Char('/') + home;
    QDir().mkpath(m_home);
    QDir().mkpath(root() + QStringLiteral("/system-data"));
    QDir().mkpath(root() + QStringLiteral("/system-config"));
    setVariable("HOME", m_home);
    setVariable("XDG_DATA_HOME", dataHome());
    setVariable("XDG_CONFIG_HOME", configHome());
    setVariable("XDG_DATA_DIRS", root() + QStringLiteral("/system-data"));
    setVariable("XDG_CONFIG_DIRS", root() + QStringLiteral("/system-config"));
    setVariable("GIO_USE_VFS", QStringLiteral("local"));
    // The same path that launchedArguments reads, root()/launched.
    setVariable("GLOSSMERE_LAUNCH_LOG", root() + QStringLiteral("/launched"));
    for (const char *name : unsetVariables)
        unsetVariable(name);
}

XdgSandbox::~XdgSandbox()
{
    // In reverse, so that a variable set twice gets its first value back.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        // nullopt means the variable was unset before the sandbox, so it is unset again rather
        // than set to an empty value.
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

QString XdgSandbox::desktopEntryPath() const
{
    return dataHome() + QStringLiteral("/applications/glossmere.desktop");
}

void XdgSandbox::setVariable(const char *name, const QString &value)
{
    // The old value is saved before the change, so a variable set twice is saved twice, the second
    // time holding the sandbox's own value.
    m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                          : std::nullopt});
    qputenv(name, QFile::encodeName(value));
}

void XdgSandbox::unsetVariable(const char *name)
{
    m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                          : std::nullopt});
    qunsetenv(name);
}

// The log is written whole and renamed, so that it is never read half done.
bool XdgSandbox::makeProgram(const QString &relativePath) const
{
    const QString path = root() + QLatin1Char('/') + relativePath;
    // printf repeats its format for each argument, so every argument, $0 first, ends in a NUL, and
    // blanks or newlines inside an argument survive intact.
    const QByteArray script = "#!/bin/sh\n"
                              "printf '%s\\0' \"$0\" \"$@\" > \"$GLOSSMERE_LAUNCH_LOG.part\"\n"
                              "mv \"$GLOSSMERE_LAUNCH_LOG.part\" \"$GLOSSMERE_LAUNCH_LOG\"\n";
    return writeFile(path, script) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList XdgSandbox::launchedArguments() const
{
    QFile log(root() + QStringLiteral("/launched"));
    // Empty until a program has run and renamed its log into place.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray &argument : log.readAll().split('\0'))
        arguments.append(QFile::decodeName(argument));
    // The log ends in a NUL, so split leaves an empty last piece: "a\0b\0" gives a, b and "".
    arguments.removeLast(); // after the last NUL
    return arguments;
}

bool XdgSandbox::makeDocument(const QString &relativePath) const
{
    return writeFile(root() + QLatin1Char('/') + relativePath, "MSN1_A Get in the car!\r\n");
}

} // namespace glossmere
