#include "checkcommand.h"

#include "commandparser.h"
#include "fxtchecker.h"
#include "inputfile.h"
#include "report.h"
#include "text.h"

namespace glossmere {

void CheckCommand::run(const QStringList &arguments, Report &report)
{
    CommandParser parser(
        QStringLiteral("check"), QStringLiteral("[options] FILE..."),
        QStringLiteral("Reads every line of FXT files by the editor's rules and reports every\n"
                       "problem, as FILE:LINE: on standard error: errors keep the editor from\n"
                       "reading a file whole (a duplicate key, a NUL byte); warnings say what it\n"
                       "reads otherwise than the file seems to say, or what its next save\n"
                       "changes. Ends with a summary line per file on standard output."));
    parser.addArgument(QStringLiteral("FILE"),
                       QStringLiteral("An FXT file; \"-\" reads standard input."));
    parser.setEpilogue(
        QStringLiteral("Exit status: 0 no problems, 1 problems found, 2 a usage error or a file\n"
                       "that cannot be read.\n"));
    if (!parser.parse(arguments, 1, -1, report.console()))
        return;
    for (const QString &name : parser.arguments())
        report.run([&] { checkFile(name, report); });
}

void CheckCommand::checkFile(const QString &name, Report &report)
{
    const QByteArray content = InputFile::read(name);
    const QString input = InputFile::displayName(name);
    FxtChecker checker(content);
    const QList<Finding> findings = checker.run();
    for (const Finding &finding : findings)
        report.finding(input, finding);
    const qsizetype errors = checker.errorCount();
    report.result(
        summary(input, checker.entryCount(), errors, findings.size() - errors, checker.stopLine()));
}

QString CheckCommand::summary(const QString &input, qsizetype entries, qsizetype errors,
                              qsizetype warnings, qsizetype stopLine)
{
    QString text = input + QStringLiteral(": ") + Text::counted(entries, "entry", "entries");
    if (errors == 0 && warnings == 0)
        return text + QStringLiteral(", no problems");
    text += QStringLiteral(", ") + Text::counted(errors, "error", "errors") + QStringLiteral(", ") +
            Text::counted(warnings, "warning", "warnings");
    if (stopLine > 0)
        text += QStringLiteral("; the editor stops reading at line %1").arg(stopLine);
    return text;
}

} // namespace glossmere
