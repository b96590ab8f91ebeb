#pragma once

#include "filechooser.h"
#include "userdialogs.h"

#include <QPointer>

class QWidget;

namespace glossmere {

// The dialogs of the running program: message boxes captioned with the
// application title, and the open and save dialogs, which keep the name
// last chosen in them.
class WidgetDialogs : public UserDialogs
{
public:
    WidgetDialogs();
    ~WidgetDialogs() override;

    // The window the dialogs are modal to; none before it exists.
    void setParentWindow(QWidget *window);

    Answer askSaveChanges() override;
    bool confirmSaveWithoutKeylessEntries(qsizetype count, const QString &firstText) override;
    bool confirmSaveStoppingLine(qsizetype line, qsizetype length, qsizetype entriesAfter) override;
    bool confirmReplacePartlyRead(const QString &path, qsizetype linesRead,
                                  qsizetype entriesRead) override;
    std::optional<QString> chooseFileToOpen() override;
    std::optional<QString> chooseFileToSave() override;
    bool confirmReplace(const QString &path) override;
    bool confirmSaveOverChanges(const QString &path) override;
    bool confirmRestoreInterruptedSave(const QString &path, const QString &copyPath) override;
    void showError(const QString &text) override;

private:
    bool askYesNo(const QString &text, bool yesIsDefault);

    QPointer<QWidget> m_parent;
    FileChooser OpenDialog;
    FileChooser SaveDialog;
};

} // namespace glossmere
