#include "console.h"
#include "fxttool.h"

#include <QCoreApplication>

using namespace glossmere;

// fxt: the command-line tool on the document core (see FxtTool).
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fxt"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GLOSSMERE_VERSION));
    Console console;
    return FxtTool(console).run(QCoreApplication::arguments().mid(1));
}
