#include "programstart.h"

#if defined(Q_OS_WIN)
#include "windowsregistration.h"

namespace glossmere::ProgramStart {

// The command line is read whole from the system, in UTF-16 as it was
// given: main's argv has it in the ANSI code page, which loses every
// character outside it.
void keepArguments(int, const char *const *)
{
}

QString programPath()
{
    return QString::fromStdWString(WindowsRegistration::programPath());
}

QStringList arguments()
{
    return {programPath(), QString::fromStdWString(WindowsRegistration::firstArgument())};
}

} // namespace glossmere::ProgramStart
#else
#include <QCoreApplication>
#include <QFile>

namespace glossmere::ProgramStart {

namespace {

QStringList keptArguments;

} // namespace

void keepArguments(int argc, const char *const *argv)
{
    keptArguments.clear();
    for (int i = 0; i < argc; ++i)
        keptArguments.append(QFile::decodeName(argv[i]));
}

QString programPath()
{
    return QCoreApplication::applicationFilePath();
}

QStringList arguments()
{
    return keptArguments;
}

} // namespace glossmere::ProgramStart
#endif
