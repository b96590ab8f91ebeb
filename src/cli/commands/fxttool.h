#pragma once

#include <QString>
#include <QStringList>

namespace glossmere {

class CommandParser;
class Console;
class Report;

// The fxt program: picks the command the first word that is no option names
// and runs it, or answers --help and --version. --help and --code-page may
// come before the command too, and go to it; --version there shows the
// version instead of running the command.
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
    static const Command *find(const QString &name);
    void runProgramOptions(CommandParser &parser, const QStringList &arguments);
    void showVersion();
    static QString commandList();

    Console &m_console;
};

} // namespace glossmere
