#include "exportcommand.h"

#include "commandparser.h"
#include "console.h"
#include "entryformat.h"
#include "entrytable.h"
#include "fxtinput.h"
#include "inputfile.h"
#include "problems.h"
#include "report.h"

namespace glossmere {

void ExportCommand::run(const QStringList &arguments, Report &report)
{
    CommandParser parser(
        QStringLiteral("export"), QStringLiteral("[options] FILE"),
        QStringLiteral("Writes the entries of an FXT file (key and text, in file order) to\n"
                       "standard output as UTF-8. Nothing is written when the editor cannot\n"
                       "read the file whole, or when the format cannot hold an entry."));
    parser.addOption(EntryFormat::option());
    parser.addArgument(QStringLiteral("FILE"),
                       QStringLiteral("The FXT file; \"-\" reads standard input."));
    parser.setEpilogue(
        QStringLiteral("The format is csv unless --format says otherwise.\n\n"
                       "Exit status: 0 done, 1 the file cannot be read whole or exported, 2 a\n"
                       "usage error or a file that cannot be read.\n"));
    if (!parser.parse(arguments, 1, 1, report.console()))
        return;
    const EntryFormat &format = EntryFormat::chosen(parser);
    const QString name = parser.arguments().constFirst();
    EntryTable table;
    const QByteArray content = FxtInput::load(
        name, table, QStringLiteral("not exported: the editor cannot read it whole"));
    checkHoldable(InputFile::displayName(name), content, table, format);
    report.console().out(format.write(table));
}

void ExportCommand::checkHoldable(const QString &input, const QByteArray &content,
                                  const EntryTable &table, const EntryFormat &format)
{
    if (!format.problem)
        return;
    QList<Finding> findings;
    QList<qsizetype> lines;
    qsizetype entry = 0;
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        if (const QString problem = format.problem(key, text); !problem.isEmpty()) {
            if (lines.isEmpty())
                lines = FxtInput::entryLines(content);
            findings.append({lines.value(entry), Finding::Error, problem});
        }
        ++entry;
    });
    if (!findings.isEmpty())
        throw ContentError(input, findings, QStringLiteral("not exported"));
}

} // namespace glossmere
