#include "commandarguments.h"
#include "console.h"
#include "fxttool.h"
#include "processsetup.h"
#include "programinfo.h"

#include <QCoreApplication>

using namespace glossmere;

// fxt: the command-line tool on the document core (see FxtTool).
int main(int argc, char *argv[])
{
    ProcessSetup::prepare();
    // The words as the command line gave them, in bytes: the application
    // object's arguments are strings already, and so have lost any name
    // that is not text. It is given the program's name alone, so that
    // nothing meant for fxt is taken as an option of Qt's.
    const QStringList arguments = CommandArguments::decode(argc, argv);
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QCoreApplication application(qtArgc, qtArgv);
    ProgramInfo::identify("fxt");
    Console console;
    return FxtTool(console).run(arguments);
}
