#include "fxttool.h"

#include "checkcommand.h"
#include "commandparser.h"
#include "console.h"
#include "diffcommand.h"
#include "exportcommand.h"
#include "fmtcommand.h"
#include "importcommand.h"
#include "problems.h"
#include "report.h"

#include <QCoreApplication>

namespace glossmere {

const FxtTool::Command FxtTool::commands[] = {
    {"check", "Reports every problem of FXT files.", &CheckCommand::run},
    {"fmt", "Rewrites FXT files as the editor's Save would.", &FmtCommand::run},
    {"diff", "Compares two FXT files by key.", &DiffCommand::run},
    {"export", "Writes the entries of an FXT file as CSV, TSV or JSON.", &ExportCommand::run},
    {"import", "Makes an FXT file from CSV, TSV or JSON.", &ImportCommand::run},
};

int FxtTool::run(const QStringList &arguments)
{
    Report report(m_console);
    report.run([&] { dispatch(arguments, report); });
    m_console.flush();
    if (m_console.outputFailed()) {
        report.failure(QStringLiteral("Cannot write to standard output. ") +
                       m_console.outputError());
        m_console.flush();
    }
    return report.status();
}

void FxtTool::dispatch(const QStringList &arguments, Report &report)
{
    const QString first = arguments.value(0);
    for (const Command &command : commands) {
        if (first == QLatin1String(command.name)) {
            command.run(arguments.mid(1), report);
            return;
        }
    }
    if (first.startsWith(u'-')) {
        runProgramOptions(arguments);
        return;
    }
    throw UsageError(first.isEmpty() ? QStringLiteral("Missing command.")
                                     : QStringLiteral("Unknown command \"%1\".").arg(first),
                     {});
}

void FxtTool::runProgramOptions(const QStringList &arguments)
{
    CommandParser parser(
        {}, QStringLiteral("COMMAND [options] [arguments]"),
        QStringLiteral("Checks, formats, compares, exports and imports FXT files by the rules\n"
                       "of the Glossmere editor."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    parser.addOption(version);
    parser.setEpilogue(commandList());
    if (!parser.parse(arguments, 0, 0, m_console))
        return;
    if (!parser.isSet(QStringLiteral("version")))
        parser.fail(QStringLiteral("Missing command."));
    m_console.outLine(QStringLiteral("fxt %1").arg(QCoreApplication::applicationVersion()));
}

QString FxtTool::commandList()
{
    QString text = QStringLiteral("Commands:\n");
    for (const Command &command : commands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QLatin1String(command.name), -9)
                    .arg(QLatin1String(command.summary));
    text += QStringLiteral("\n\"fxt COMMAND --help\" tells more about a command.\n"
                           "Exit status: 0 success, 1 problems found, 2 a usage or I/O error.\n");
    return text;
}

} // namespace glossmere
