#include "widgetdialogs.h"

#include "systemmessagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace glossmere {

namespace {

// The application title: the caption of the questions and of the error
// report.
QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

const QString fxtFilter = QStringLiteral("Fake GXT File (*.fxt)");

} // namespace

WidgetDialogs::WidgetDialogs() = default;

WidgetDialogs::~WidgetDialogs()
{
    delete OpenDialog;
    delete SaveDialog;
}

void WidgetDialogs::setParentWindow(QWidget *window)
{
    m_parent = window;
}

// A question with Yes and No, no icon, captioned with the application
// title; Escape and the close box count as No.
bool WidgetDialogs::askYesNo(const QString &text, bool yesIsDefault)
{
    return SystemMessageBox::askYesNo(m_parent, applicationTitle(), text, SystemMessageBox::NoIcon,
                                      yesIsDefault);
}

bool WidgetDialogs::askSaveChanges()
{
    return askYesNo(QStringLiteral("Changes were made. Save them first?"), true);
}

bool WidgetDialogs::confirmSaveOverChanges(const QString &path)
{
    return askYesNo(QStringLiteral("The file \"%1\" was changed by another program since it was "
                                   "opened. Save anyway?")
                        .arg(path),
                    false);
}

QFileDialog &WidgetDialogs::dialog(QPointer<QFileDialog> &dialog, bool forSaving)
{
    if (!dialog) {
        dialog = new QFileDialog(m_parent);
        dialog->setNameFilter(fxtFilter);
        dialog->setFileMode(QFileDialog::AnyFile); // the named file need not exist
        dialog->setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Replacing is asked under the final name, with ".fxt", by Save As.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return *dialog;
}

std::optional<QString> WidgetDialogs::choose(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    dialog.selectFile(chosen); // the dialog starts with this name next time
    return chosen;
}

std::optional<QString> WidgetDialogs::chooseFileToOpen()
{
    return choose(dialog(OpenDialog, false));
}

std::optional<QString> WidgetDialogs::chooseFileToSave()
{
    return choose(dialog(SaveDialog, true));
}

bool WidgetDialogs::confirmReplace(const QString &path)
{
    return SystemMessageBox::askYesNo(
        m_parent, applicationTitle(),
        QStringLiteral("\"%1\" already exists. Replace it?").arg(QDir::toNativeSeparators(path)),
        SystemMessageBox::Warning, false);
}

void WidgetDialogs::showError(const QString &text)
{
    SystemMessageBox::show(m_parent, applicationTitle(), text, SystemMessageBox::Critical);
}

} // namespace glossmere
