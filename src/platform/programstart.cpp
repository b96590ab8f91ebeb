/*
 * Gives the program's path and argument list: on Windows from WindowsRegistration's byte strings,
 * decoded as local 8-bit text; elsewhere from QCoreApplication.
 */
#include "programstart.h"

#if defined(Q_OS_WIN)
#include "windowsregistration.h"

namespace {

QString fromAnsi(const std::string &text)
{
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

} // namespace

QString ProgramStart::programPath()
{
    return fromAnsi(WindowsRegistration::programPath());
}

QStringList ProgramStart::arguments()
{
    // Always two entries, the program path and then the first argument, however many arguments
    // were given.
    return {programPath(), fromAnsi(WindowsRegistration::firstArgument())};
}
#else
#include <QCoreApplication>

QString ProgramStart::programPath()
{
    return QCoreApplication::applicationFilePath();
}

QStringList ProgramStart::arguments()
{
    return QCoreApplication::arguments();
}
#endif
