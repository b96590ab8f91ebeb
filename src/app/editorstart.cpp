#include "editorstart.h"

#include "aboutform.h"
#include "filetyperegistration.h"
#include "glyphlist.h"
#include "mainform.h"
#include "processsetup.h"
#include "programinfo.h"
#include "programstart.h"
#include "widgetdialogs.h"

#include <QApplication>

namespace glossmere {

int EditorStart::run(int argc, char *argv[], const Watcher &watcher)
{
    const auto reached = [&](Stage stage, TfrmMainForm *window) {
        if (watcher)
            watcher(stage, window);
    };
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
    reached(Stage::ApplicationMade, nullptr);

    WidgetDialogs dialogs;
    TfrmMainForm frmMainForm(dialogs, ProgramStart::arguments());
    dialogs.setParentWindow(&frmMainForm);
    reached(Stage::WindowMade, &frmMainForm);
    // The program opens ".fxt" files, registered anew at every start; its
    // result does not matter to the start-up.
    frmMainForm.setFileTypeRegistration([programPath = ProgramStart::programPath()] {
        FileTypeRegistration::registerFileType(
            QStringLiteral(".fxt"), QStringLiteral("Fake GXT File"), QStringLiteral("Glossmere"),
            programPath, QStringLiteral("%1"), 1, QStringLiteral("Open"));
    });
    frmMainForm.FormCreate();
    reached(Stage::Created, &frmMainForm);

    TfrmAboutForm frmAboutForm(&frmMainForm, TfrmAboutForm::BuildWhenShown);
    frmMainForm.setAboutForm(&frmAboutForm);
    reached(Stage::ReadyToShow, &frmMainForm);

    frmMainForm.show();
    QApplication::exec();
    return 0;
}

} // namespace glossmere
