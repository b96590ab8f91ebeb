#pragma once

#include <QString>
#include <QStringList>

namespace glossmere {

class Console;
class Report;

// The fxt program: picks the command the first argument names and runs it,
// or answers --help and --version.
class FxtTool
{
public:
    explicit FxtTool(Console &console) : m_console(console) {}

    // Runs the command line (without the program's name) and returns the
    // exit status.
    int run(const QStringList &arguments);

private:
    struct Command
    {
        const char *name;
        const char *summary;
        void (*run)(const QStringList &arguments, Report &report);
    };
    static const Command commands[];

    void dispatch(const QStringList &arguments, Report &report);
    void runProgramOptions(const QStringList &arguments);
    static QString commandList();

    Console &m_console;
};

} // namespace glossmere
