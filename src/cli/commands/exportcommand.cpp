#include "exportcommand.h"

#include "codepage.h"
#include "commandparser.h"
#include "console.h"
#include "displaytext.h"
#include "entryformat.h"
#include "entryrules.h"
#include "entrytable.h"
#include "filecontent.h"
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
                       "read the file whole, or when fxt import could not take an entry back:\n"
                       "an entry without a key, one the format cannot hold."));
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
    const QByteArray exported = format.write(table);
    // UTF-8 and the format's quotes and escapes can make it larger than
    // the FXT file, and larger than import reads.
    if (exported.size() > FileContent::maximumSize)
        throw ContentError(InputFile::displayName(name),
                           {{0, Finding::Error,
                             QStringLiteral("the export would be %1 bytes, more than the %2 that "
                                            "import reads")
                                 .arg(exported.size())
                                 .arg(FileContent::maximumSize)}},
                           QStringLiteral("not exported"));
    report.console().out(exported);
}

void ExportCommand::checkHoldable(const QString &input, const QByteArray &content,
                                  const EntryTable &table, const EntryFormat &format)
{
    QList<Finding> findings;
    QList<qsizetype> lines;
    qsizetype entry = 0;
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        if (const QString problem = entryProblem(key, text, format); !problem.isEmpty()) {
            if (lines.isEmpty())
                lines = FxtInput::entryLines(content);
            findings.append({lines.value(entry), Finding::Error, problem});
        }
        ++entry;
    });
    if (!findings.isEmpty())
        throw ContentError(input, findings, QStringLiteral("not exported"));
}

// An export is only worth what importing it gives back: an entry import
// would refuse is refused here, with its line, before anything is written.
// The editor reads such entries (a line "=X y" has an empty key) but its
// save drops them.
QString ExportCommand::entryProblem(QByteArrayView key, QByteArrayView text,
                                    const EntryFormat &format)
{
    if (EntryRules::isPlainEntry(key, text)) {
        // No text made of most entries: ASCII that the rules let through.
    } else if (const QString problem =
                   EntryRules::entryProblem(CodePage::decode(key), CodePage::decode(text));
               !problem.isEmpty())
        return QStringLiteral("the entry %1 cannot be exported: import would not take it back "
                              "(%2)")
            .arg(DisplayText::quoted(key), problem);
    return format.problem ? format.problem(key, text) : QString();
}

} // namespace glossmere
