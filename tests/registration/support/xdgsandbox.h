#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>

namespace glossmere {

// A throwaway home for the freedesktop.org registration: HOME,
// XDG_DATA_HOME and XDG_CONFIG_HOME in a temporary folder, the system
// folders (XDG_DATA_DIRS, XDG_CONFIG_DIRS) empty ones, so that neither the
// user's files nor an installed Glossmere show through, and no desktop
// named, so that xdg-mime uses its generic rules. The environment is
// restored on destruction; programs started meanwhile inherit it.
class XdgSandbox
{
public:
    // home is the name of the home folder inside the temporary one.
    explicit XdgSandbox(const QString &home = QStringLiteral("home"));
    ~XdgSandbox();
    XdgSandbox(const XdgSandbox &) = delete;
    XdgSandbox &operator=(const XdgSandbox &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString home() const { return m_home; }
    QString dataHome() const { return m_home + QStringLiteral("/.local/share"); }
    QString configHome() const { return m_home + QStringLiteral("/.config"); }
    QString desktopEntryPath() const;

    void setVariable(const char *name, const QString &value);
    void unsetVariable(const char *name);

    // A stand-in program at root()/relativePath that records the arguments
    // it is started with (its own path first); false when it could not be
    // made.
    bool makeProgram(const QString &relativePath) const;
    // The arguments of the last start of a stand-in program; empty until
    // one has started.
    QStringList launchedArguments() const;
    // An FXT file at root()/relativePath.
    bool makeDocument(const QString &relativePath) const;

private:
    QTemporaryDir m_dir;
    QString m_home;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

} // namespace glossmere
