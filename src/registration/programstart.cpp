#include "programstart.h"

#if defined(Q_OS_WIN)
#include "windowsregistration.h"

namespace glossmere::ProgramStart {

namespace {

QString fromAnsi(const std::string &text)
{
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}

} // namespace

QString programPath()
{
    return fromAnsi(WindowsRegistration::programPath());
}

QStringList arguments()
{
    return {programPath(), fromAnsi(WindowsRegistration::firstArgument())};
}

} // namespace glossmere::ProgramStart
#else
#include <QCoreApplication>

namespace glossmere::ProgramStart {

QString programPath()
{
    return QCoreApplication::applicationFilePath();
}

QStringList arguments()
{
    return QCoreApplication::arguments();
}

} // namespace glossmere::ProgramStart
#endif
