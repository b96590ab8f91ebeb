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
#include "restorecommand.h"

#include <QCoreApplication>

namespace glossmere {

const FxtTool::Command FxtTool::commands[] = {
    {"check", "Reports every problem of FXT files.", &CheckCommand::run},
    {"fmt", "Rewrites FXT files as the editor's Save would.", &FmtCommand::run},
    {"diff", "Compares two FXT files by key.", &DiffCommand::run},
    {"export", "Writes the entries of an FXT file as CSV, TSV or JSON.", &ExportCommand::run},
    {"import", "Makes an FXT file from CSV, TSV or JSON.", &ImportCommand::run},
    {"restore", "Puts back the content a file had before an interrupted save.",
     &RestoreCommand::run},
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
    CommandParser parser(
        {}, QStringLiteral("COMMAND [options] [arguments]"),
        QStringLiteral("Checks, formats, compares, exports and imports FXT files by the rules\n"
                       "of the Glossmere editor."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    parser.addOption(version);
    parser.setEpilogue(commandList());
    // Users name the code page first ("fxt --code-page 1251 export F"), as
    // the program's help lists it: the options before the command are read
    // here, and the command's own options and arguments are left to it.
    parser.stopAtFirstArgument();
    parser.parseOptions(arguments);
    const QStringList words = parser.arguments();
    if (words.isEmpty()) {
        runProgramOptions(parser, arguments);
        return;
    }
    const bool help = parser.isSet(QStringLiteral("help"));
    // A page that is no page is named as such, not as an unknown command:
    // "fxt --code-page check F" took "check" for the page.
    if (!help)
        parser.selectCodePage();
    const Command *command = find(words.constFirst());
    if (command == nullptr)
        throw UsageError(QStringLiteral("Unknown command \"%1\".").arg(words.constFirst()), {});
    if (help) {
        // Help wins over everything else on the line, as after the command.
        command->run({QStringLiteral("--help")}, report);
    } else if (parser.isSet(QStringLiteral("version"))) {
        showVersion();
    } else {
        // The words before the command go to it as they were typed, ahead of
        // its own: a value split from its option stays with it, "--" still
        // ends the options, and an option given again after the command wins.
        command->run(arguments.first(arguments.size() - words.size()) + words.mid(1), report);
    }
}

const FxtTool::Command *FxtTool::find(const QString &name)
{
    for (const Command &command : commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

void FxtTool::runProgramOptions(CommandParser &parser, const QStringList &arguments)
{
    if (!parser.parse(arguments, 0, 0, m_console))
        return;
    if (!parser.isSet(QStringLiteral("version")))
        parser.fail(QStringLiteral("Missing command."));
    showVersion();
}

void FxtTool::showVersion()
{
    m_console.outLine(QStringLiteral("fxt %1").arg(QCoreApplication::applicationVersion()));
}

QString FxtTool::commandList()
{
    QString text = QStringLiteral("Commands:\n");
    for (const Command &command : commands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QLatin1String(command.name), -9)
                    .arg(QLatin1String(command.summary));
    text +=
        QStringLiteral("\n\"fxt COMMAND --help\" tells more about a command. --code-page and\n"
                       "--help go before the command as well as after it:\n"
                       "\"fxt --code-page 1251 export F\" is \"fxt export --code-page 1251 F\".\n"
                       "Exit status: 0 success, 1 problems found, 2 a usage or I/O error,\n"
                       "3 a save of a file was interrupted.\n");
    return text;
}

} // namespace glossmere
