#include "aboutform.h"
#include "filetyperegistration.h"
#include "glyphlist.h"
#include "mainform.h"
#include "processsetup.h"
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
    ProcessSetup::prepare();
    // The arguments are the program's: a file may well be named "-style".
    // Qt is given the program's name alone, so that it takes none of them
    // as its own option (it still reads its environment variables, such as
    // QT_QPA_PLATFORM), and removes none from argv before they are kept.
    ProgramStart::keepArguments(argc, argv);
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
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
