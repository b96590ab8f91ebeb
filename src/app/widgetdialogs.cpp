#include "widgetdialogs.h"

#include "systemmessagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QWidget>

namespace glossmere {

namespace {

// The application title: the caption of the questions and of the error
// report.
QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

// The one filter of the open and save dialogs: "Fake GXT File (*.fxt)".
const QString fxtTypeName = QStringLiteral("Fake GXT File");
const QString fxtPattern = QStringLiteral("*.fxt");

} // namespace

WidgetDialogs::WidgetDialogs()
    : OpenDialog(FileChooser::Open, fxtTypeName, fxtPattern),
      SaveDialog(FileChooser::Save, fxtTypeName, fxtPattern)
{
}

WidgetDialogs::~WidgetDialogs() = default;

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
        return askYesNo(
            QStringLiteral("1 entry has a text but no key (\"%1\"), and a file cannot keep "
                           "it. Save without it?")
                .arg(firstText),
            false);
    }
    return askYesNo(
        QStringLiteral("%1 entries have a text but no key, and a file cannot keep them. "
                       "Save without them?")
            .arg(QLocale::system().toString(count)),
        false);
}

bool WidgetDialogs::confirmSaveStoppingLine(qsizetype line, qsizetype length,
                                            qsizetype entriesAfter)
{
    const QLocale locale = QLocale::system();
    return askYesNo(
        QStringLiteral("Line %1 will be %2 characters long: the game stops reading the file there, "
                       "and the %3 entries after it never reach the game. Save anyway?")
            .arg(locale.toString(line), locale.toString(length), locale.toString(entriesAfter)),
        false);
}

bool WidgetDialogs::confirmReplacePartlyRead(const QString &path, qsizetype linesRead,
                                             qsizetype entriesRead)
{
    const QLocale locale = QLocale::system();
    return SystemMessageBox::askYesNo(
        m_parent, applicationTitle(),
        QStringLiteral(
            "\"%1\" was read only in part (%2 of its lines). Replacing it keeps only the %3 "
            "entries read. Replace it?")
            .arg(QDir::toNativeSeparators(path), locale.toString(linesRead),
                 locale.toString(entriesRead)),
        SystemMessageBox::Warning, false);
}

bool WidgetDialogs::confirmSaveOverChanges(const QString &path)
{
    return askYesNo(QStringLiteral("The file \"%1\" was changed by another program since it was "
                                   "opened. Save anyway?")
                        .arg(path),
                    false);
}

bool WidgetDialogs::confirmRestoreInterruptedSave(const QString &path, const QString &copyPath)
{
    return askYesNo(QStringLiteral("A save of \"%1\" was interrupted; its content before that save "
                                   "is kept in \"%2\". Put it back?")
                        .arg(path, copyPath),
                    true);
}

std::optional<QString> WidgetDialogs::chooseFileToOpen()
{
    return OpenDialog.choose(m_parent);
}

// Replacing is asked under the final name, with ".fxt", by Save As: the
// dialog does not ask.
std::optional<QString> WidgetDialogs::chooseFileToSave()
{
    return SaveDialog.choose(m_parent);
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
