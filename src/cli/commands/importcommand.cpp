/*
 * Runs fxt import. It parses the options, reads the whole input through an EntryImporter in the
 * chosen format, and then either throws one ContentError that carries the importer's findings or
 * writes the resulting table. The output file is captured as a DiskFile before the input is read.
 * The writer's check compares against that capture, so a file that another program changed
 * meanwhile is not replaced. An output of "-" sends the serialized bytes straight to the console.
 */
#include "importcommand.h"

#include "codepage.h"
#include "commandarguments.h"
#include "commandparser.h"
#include "console.h"
#include "diskfile.h"
#include "displaytext.h"
#include "entryformat.h"
#include "entryimporter.h"
#include "fxtformat.h"
#include "fxtwriter.h"
#include "inputfile.h"
#include "problems.h"
#include "report.h"

namespace glossmere {

namespace {

const QString outputOption = QStringLiteral("o");

} // namespace

void ImportCommand::run(const QStringList &arguments, Report &report)
{
    CommandParser parser(
        QStringLiteral("import"), QStringLiteral("[options] INPUT -o OUT.fxt"),
        QStringLiteral("Makes an FXT file from the entries of a CSV, TSV or JSON file in UTF-8,\n"
                       "as fxt export writes them, and saves it as the editor does. Nothing is\n"
                       "written when the input is malformed or holds an entry the FXT file could\n"
                       "not keep: a duplicate key (ignoring case), a key with \"=\" or blanks,\n"
                       "an empty key, a text with a line break or ending in a blank, or a\n"
                       "character the 8-bit code page cannot hold."));
    parser.addOption(EntryFormat::option());
    parser.addOption({{outputOption, QStringLiteral("output")},
                      QStringLiteral("The FXT file to write; \"-\" writes to standard output."),
                      QStringLiteral("file")});
    parser.addArgument(QStringLiteral("INPUT"),
                       QStringLiteral("The CSV, TSV or JSON file; \"-\" reads standard input."));
    parser.setEpilogue(
        QStringLiteral("The format is the one INPUT's extension names (.csv, .tsv, .json), or\n"
                       "csv, unless --format says otherwise.\n\n"
                       "Exit status: 0 done, 1 the input has problems (nothing is written), 2 a\n"
                       "usage error or a file that cannot be read or written.\n"));
    // Exactly one argument, INPUT, is allowed. When parse returns false, the command returns
    // without reading or writing anything.
    if (!parser.parse(arguments, 1, 1, report.console()))
        return;
    // -o has no default, so a missing output is a usage error raised through fail before any file
    // is opened.
    if (!parser.isSet(outputOption))
        parser.fail(QStringLiteral("Missing the output file: -o OUT.fxt."));
    const QString output = parser.value(outputOption);
    CommandArguments::checkFileName(output); // before the input is read
    const QString name = parser.arguments().constFirst();
    // The format comes from --format, or else from INPUT's extension. "-" has no extension, so
    // standard input is read as CSV unless --format names another format.
    const EntryFormat &format = EntryFormat::chosen(parser, name);
    // The output as it was before the input was read: a file another
    // program writes meanwhile is not replaced.
    const DiskFile existing = DiskFile::at(output);
    EntryImporter importer;
    // The findings that take gathers are read back afterwards in one piece, so a single error
    // lists them all.
    importer.take(format, InputFile::read(name));
    // Any finding at all stops the import; no partial FXT file is ever written.
    if (const QList<Finding> findings = importer.findings(); !findings.isEmpty()) {
        ContentError error(InputFile::displayName(name), findings,
                           QStringLiteral("nothing written"));
        // The code-page advice is added only when some entries held characters the page could not
        // encode.
        if (importer.unencodableCount() > 0)
            error.setAdvice(codePageAdvice(importer.unencodableCount()));
        throw error;
    }
    write(importer, output, existing, report);
}

// Each refused line names the page; this says once that another can be
// chosen. The page is most often the system's, which a translator of
// another script never chose for the game's language.
QString ImportCommand::codePageAdvice(qsizetype entries)
{
    // The verb agrees with the count: "holds" for one entry and "hold" otherwise. The current page
    // is named by its number and name, followed by the list of pages --code-page accepts.
    const int page = CodePage::number();
    return QStringLiteral("%1 %2 characters that code page %3 (%4) cannot hold; choose the page "
                          "of the game's language with --code-page N (%5)")
        .arg(DisplayText::counted(entries, "entry", "entries"),
             entries == 1 ? QStringLiteral("holds") : QStringLiteral("hold"), QString::number(page),
             CodePage::name(page), CommandParser::codePageList());
}

void ImportCommand::write(const EntryImporter &importer, const QString &output,
                          const DiskFile &existing, Report &report)
{
    const EntryTable &table = importer.table();
    // Standard output gets the bytes piece by piece as serialize produces them, with no snapshot
    // check and no result line.
    if (output == QLatin1String("-")) {
        FxtFormat::serialize(table, [&](QByteArrayView piece) { report.console().out(piece); });
        return;
    }
    // The check given to the writer throws a ContentError when the output no longer matches the
    // capture taken before the input was read.
    FxtWriter::write(table, output, [&] {
        if (!existing.isUnchanged())
            throw ContentError(output, {},
                               QStringLiteral("changed by another program while the import ran; "
                                              "nothing written"));
    });
    // The result line is reported only once write has returned, and it gives the table's entry
    // count.
    report.result(QStringLiteral("%1: %2 written")
                      .arg(output, DisplayText::counted(table.entryCount(), "entry", "entries")));
}

} // namespace glossmere
