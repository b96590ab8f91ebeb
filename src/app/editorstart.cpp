#include "editorstart.h"

#include "aboutform.h"
#include "filetyperegistration.h"
#include "fxtreadahead.h"
#include "glyphlist.h"
#include "mainform.h"
#include "processsetup.h"
#include "programinfo.h"
#include "programstart.h"
#include "widgetdialogs.h"

#include <QApplication>

#include <memory>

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
    const QStringList arguments = ProgramStart::arguments();
    // The file named first is read while the application and the window are
    // made, which take about as long as the read of a large file; the
    // window's open at its creation takes the result.
    auto readAhead = std::make_unique<FxtReadAhead>(arguments.value(1));
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    ProgramInfo::identify();
    QApplication::setWindowIcon(GlyphList::programIcon());
    reached(Stage::ApplicationMade, nullptr);

    WidgetDialogs dialogs;
    TfrmMainForm frmMainForm(dialogs, arguments);
    dialogs.setParentWindow(&frmMainForm);
    frmMainForm.document().setReadAhead(std::move(readAhead));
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
