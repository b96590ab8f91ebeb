/*
 * Runs fxt fmt: each named file is loaded whole and compared with what the editor's save would
 * write of it. It is then left alone, listed under --check at its first differing line, or
 * rewritten through FxtWriter. A file with an interrupted save is reported and skipped before it
 * is read. Standard input is written, formatted, to standard output instead of to a file. The
 * DiskFile taken before reading lets the writer refuse to replace a file another program changed
 * in the meantime.
 */
#include "fmtcommand.h"

#include "commandparser.h"
#include "console.h"
#include "diskfile.h"
#include "entrytable.h"
#include "fxtformat.h"
#include "fxtinput.h"
#include "fxtwriter.h"
#include "inputfile.h"
#include "interruptedsave.h"
#include "report.h"
#include "savedifference.h"

namespace glossmere {

namespace {

const QString checkOption = QStringLiteral("check");

} // namespace

void FmtCommand::run(const QStringList &arguments, Report &report)
{
    CommandParser parser(
        QStringLiteral("fmt"), QStringLiteral("[options] FILE..."),
        QStringLiteral("Rewrites each FXT file exactly as the editor's Save would: the Glossmere\n"
                       "header, then a line \"key text\" for every entry with a key, each line\n"
                       "ended by CR LF, through the same safe save. A file that is so already\n"
                       "is left alone, and so is one the editor cannot read whole."));
    parser.addOption({checkOption, QStringLiteral("Writes nothing; lists the files that would "
                                                  "change, at their first changed line.")});
    parser.addArgument(QStringLiteral("FILE"),
                       QStringLiteral("An FXT file; \"-\" reads standard input and writes the "
                                      "result to standard output."));
    parser.setEpilogue(
        QStringLiteral("Exit status: 0 done, or nothing would change; 1 a file would change\n"
                       "(--check) or cannot be read whole; 2 a usage error or a file that\n"
                       "cannot be read or written; 3 a save of a file was interrupted: it is\n"
                       "left alone (\"fxt restore\" puts its old content back).\n"));
    if (!parser.parse(arguments, 1, -1, report.console()))
        return;
    // Each file is formatted under report.run, and the loop goes on to the next name whatever run
    // returns.
    for (const QString &name : parser.arguments())
        report.run([&] { formatFile(name, parser.isSet(checkOption), report); });
}

void FmtCommand::formatFile(const QString &name, bool checkOnly, Report &report)
{
    // Formatted, a file that is neither old nor new would pass for whole.
    if (!InputFile::isStandardInput(name)) {
        if (const auto save = InterruptedSave::find(name)) {
            report.interruptedSave(save->message());
            report.result(name + QStringLiteral(": left alone"));
            return;
        }
    }
    EntryTable table;
    // Before reading: a change made while it is read counts.
    DiskFile disk = DiskFile::at(name);
    const QByteArray content =
        FxtInput::load(name, table, QStringLiteral("left alone: the editor cannot read it whole"));
    // The bytes read are what disk.isUnchanged later holds the file to.
    disk.setContent(content);
    // Standard input has no file to rewrite, so its result goes to the console.
    if (InputFile::isStandardInput(name)) {
        formatStandardInput(table, content, checkOnly, report);
        return;
    }
    // A negative result means the save would write the same bytes; otherwise it is a position in
    // content, which lineAt turns into a line.
    const qsizetype difference = SaveDifference::firstDifference(table, content);
    if (difference < 0) {
        report.result(name + QStringLiteral(": already formatted"));
    } else if (checkOnly) {
        reportUnformatted(name, content, difference, report);
    } else {
        // Another program's line appended while the file was formatted
        // would be lost: the file must still be the one that was read.
        FxtWriter::write(table, name, [&] {
            // The ContentError carries no findings, only the reason the file was not written.
            if (!disk.isUnchanged())
                throw ContentError(name, {},
                                   QStringLiteral("changed by another program while it was "
                                                  "formatted; nothing written"));
        });
        report.result(name + QStringLiteral(": rewritten"));
    }
}

void FmtCommand::formatStandardInput(const EntryTable &table, const QByteArray &content,
                                     bool checkOnly, Report &report)
{
    if (!checkOnly) {
        // Without --check the whole formatted content is written, even when it is formatted
        // already, as standard output must hold the file either way.
        FxtFormat::serialize(table, [&](QByteArrayView piece) { report.console().out(piece); });
        return;
    }
    const qsizetype difference = SaveDifference::firstDifference(table, content);
    // Standard input that is formatted already gets no line at all.
    if (difference >= 0)
        reportUnformatted(InputFile::displayName(QStringLiteral("-")), content, difference, report);
}

void FmtCommand::reportUnformatted(const QString &input, const QByteArray &content,
                                   qsizetype difference, Report &report)
{
    // The first changed line is a warning, so that --check counts it as a problem.
    report.finding(input, {SaveDifference::lineAt(content, difference), Finding::Warning,
                           QStringLiteral("not formatted: the next save changes this line first")});
}

} // namespace glossmere
