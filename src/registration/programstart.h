#pragma once

#include <QString>
#include <QStringList>

// How the program was started, as the start-up reads it. Needs the
// application object.
namespace glossmere::ProgramStart {

// Keeps main's arguments, before the application object is made: they are
// the program's own, whereas Qt's are without the options it takes for
// itself ("-style", "-reverse"), which are file names here.
void keepArguments(int argc, const char *const *argv);

// The full path of the running program; empty when it cannot be had.
QString programPath();
// The arguments, the program's own name first. On Windows they are the
// program path and the first argument of the command line by the program's
// own rule (CommandLine); elsewhere the ones kept, as the system decodes
// file names.
QStringList arguments();

} // namespace glossmere::ProgramStart
