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

// The command line is read whole from the system, as it was given.
void keepArguments(int, const char *const *)
{
}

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
