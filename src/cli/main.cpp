#include "console.h"
#include "fxttool.h"
#include "programinfo.h"

#include <QCoreApplication>

using namespace glossmere;

// fxt: the command-line tool on the document core (see FxtTool).
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    ProgramInfo::identify("fxt");
    Console console;
    return FxtTool(console).run(QCoreApplication::arguments().mid(1));
}
