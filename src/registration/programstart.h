#pragma once

#include <QString>
#include <QStringList>

// How the program was started, as the start-up reads it. Needs the
// application object.
namespace glossmere::ProgramStart {

// The full path of the running program; empty when it cannot be had.
QString programPath();
// The arguments, the program's own name first. On Windows they are the
// program path and the first argument of the command line by the program's
// own rule (CommandLine); elsewhere Qt's arguments.
QStringList arguments();

} // namespace glossmere::ProgramStart
