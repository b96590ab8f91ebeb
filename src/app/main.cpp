#include "aboutform.h"
#include "filetyperegistration.h"
#include "glyphlist.h"
#include "mainform.h"
#include "programinfo.h"
#include "programstart.h"
#include "widgetdialogs.h"

#include <QApplication>

using namespace glossmere;

// Start-up: the application, the main window with its creation actions
// (file-type registration, then opening the file named as the first
// argument, both before the window is shown), the hidden About window, and
// the event loop. The program always ends with exit code 0.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    ProgramInfo::identify();
    QApplication::setWindowIcon(GlyphList::programIcon());

    WidgetDialogs dialogs;
    TfrmMainForm frmMainForm(dialogs, glossmere::ProgramStart::arguments());
    dialogs.setParentWindow(&frmMainForm);
    // The program opens ".fxt" files, registered anew at every start; its
    // result does not matter to the start-up.
    frmMainForm.setFileTypeRegistration([programPath = glossmere::ProgramStart::programPath()] {
        glossmere::FileTypeRegistration::registerFileType(
            QStringLiteral(".fxt"), QStringLiteral("Fake GXT File"), QStringLiteral("Glossmere"),
            programPath, QStringLiteral("%1"), 1, QStringLiteral("Open"));
    });
    frmMainForm.FormCreate();

    TfrmAboutForm frmAboutForm(&frmMainForm);
    frmMainForm.setAboutForm(&frmAboutForm);

    frmMainForm.show();
    QApplication::exec();
    return 0;
}
