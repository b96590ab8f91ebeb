#include "filechooser.h"

#include <QFileDialog>
#include <QSettings>

namespace glossmere {

namespace {

// Qt's file dialog keeps settings of its own, which this program does not
// want: every dialog, when destroyed, writes its folder history, the last
// folder visited, its view mode and sidebar to QSettings(UserScope,
// "QtProject") — ~/.config/QtProject.conf, a file the user never asked
// for — and every dialog made reads them back, the history another Qt
// program left there included. Both go through the paths QSettings has for
// its formats and scopes (files on Linux and the BSDs; macOS keeps the
// native format in its preferences, which no path reaches), and those are
// pointed at /dev/null: the null device is no folder, and no file can be
// made in it, by root neither, so each write fails (silently, as
// QSettings's failures are) and each read finds nothing. The system scope
// is redirected too, so that no QtProject.conf of /etc/xdg is read as a
// fallback. The program keeps no settings of its own, so no other QSettings
// is affected.
//
// QSettings::setPath reaches only the QSettings made after it, so it is
// done before the first dialog is, once for the process.
void keepDialogSettingsNowhere()
{
    static const bool done = [] {
        const QString nowhere = QStringLiteral("/dev/null");
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, nowhere);
        }
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

FileChooser::FileChooser(Purpose purpose, const QString &typeName, const QString &pattern)
    : m_purpose(purpose), m_typeName(typeName), m_pattern(pattern)
{
    keepDialogSettingsNowhere();
}

std::optional<QString> FileChooser::choose(QWidget *owner)
{
    QFileDialog dialog(owner);
    // Qt's own dialog, not the desktop's: a dialog of GTK, of KDE or of the
    // desktop portal keeps its own settings and recent files, which no
    // setting of this program could keep from being written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(m_typeName, m_pattern));
    dialog.setFileMode(QFileDialog::AnyFile); // the named file need not exist
    dialog.setAcceptMode(m_purpose == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(m_lastChosen); // in its folder
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    m_lastChosen = dialog.selectedFiles().constFirst();
    return m_lastChosen;
}

} // namespace glossmere
