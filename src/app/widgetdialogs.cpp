#include "widgetdialogs.h"

#include "systemmessagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLocale>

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

WidgetDialogs::Answer WidgetDialogs::askSaveChanges()
{
    constexpr Answer answers[] = {Yes, No, Cancel}; // by SystemMessageBox::Answer
    return answers[SystemMessageBox::askYesNoCancel(
        m_parent, applicationTitle(), QStringLiteral("Changes were made. Save them first?"),
        SystemMessageBox::NoIcon)];
}

bool WidgetDialogs::confirmSaveWithoutKeylessEntries(qsizetype count, const QString &firstText)
{
    // One entry is named by its text, so that the user knows which.
    if (count == 1) {
        return askYesNo(QStringLiteral("1 entry has a text but no key (\"%1\"), and a file cannot keep "
                                       "it. Save without it?")
                            .arg(firstText),
                        false);
    }
    return askYesNo(QStringLiteral("%1 entries have a text but no key, and a file cannot keep them. "
                                   "Save without them?")
                        .arg(QLocale::system().toString(count)),
                    false);
}

bool WidgetDialogs::confirmReplacePartlyRead(const QString &path, qsizetype linesRead,
                                             qsizetype entriesRead)
{
    const QLocale locale = QLocale::system();
    return SystemMessageBox::askYesNo(
        m_parent, applicationTitle(),
        QStringLiteral("\"%1\" was read only in part (%2 of its lines). Replacing it keeps only the %3 "
                       "entries read. Replace it?")
            .arg(QDir::toNativeSeparators(path), locale.toString(linesRead), locale.toString(entriesRead)),
        SystemMessageBox::Warning, false);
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
