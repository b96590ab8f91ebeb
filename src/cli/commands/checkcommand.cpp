/*
 * Runs fxt check: the named files and folders are gathered into one FxtFileSet, then each file is
 * checked in turn against a Set that carries the keys the game has taken from the files before it,
 * so a key repeated across files is found. Each file's findings go to the Report as they come,
 * followed by its own summary line. The Set's counts add up over the files, for a last line when
 * the set holds more than one. A file whose check fails inside report.run is counted as unread,
 * and the files after it are still checked.
 */
#include "checkcommand.h"

#include "commandparser.h"
#include "displaytext.h"
#include "fxtfileset.h"
#include "inputfile.h"
#include "interruptedsave.h"
#include "report.h"

namespace glossmere {

void CheckCommand::run(const QStringList &arguments, Report &report)
{
    const QString command = QStringLiteral("check");
    const QString noLongKeys = QStringLiteral("no-long-keys");
    CommandParser parser(
        command, QStringLiteral("[options] FILE..."),
        QStringLiteral(
            "Reads every line of FXT files by the editor's rules and reports every\n"
            "problem, as FILE:LINE: on standard error: errors keep the editor from\n"
            "reading a file whole (a duplicate key, a NUL byte); warnings say what it\n"
            "reads otherwise than the file seems to say. Notes say what only its next\n"
            "save changes (the header it writes, the comments and empty lines it\n"
            "drops, the blanks it trims, the line breaks it writes as CR LF).\n"
            "\n"
            "The files are also read as the game reads a mod's text folder: all of\n"
            "them as one set, in the order they are named, a folder standing for its\n"
            ".fxt files in name order. Warnings name every line the game reads\n"
            "otherwise than the editor (a line too long for it, a key with \"#\" or\n"
            "\"//\" or a tab, a text starting with \"#\", and more), every key the game\n"
            "already has from an earlier line or file, and every key longer than the\n"
            "7 characters of a script's label.\n"
            "\n"
            "Ends with a summary line per file on standard output, and one for the\n"
            "set when it holds several files."));
    parser.addOption(
        {noLongKeys, QStringLiteral("No warning for keys longer than 7 characters (for scripts "
                                    "that name texts by long labels).")});
    parser.addArgument(
        QStringLiteral("FILE"),
        QStringLiteral("An FXT file, or a folder: its .fxt files; \"-\" reads standard input."));
    parser.setEpilogue(
        QStringLiteral("Exit status: 0 no problems, or notes alone; 1 problems found (warnings\n"
                       "too); 2 a usage error or a file or folder that cannot be read; 3 a\n"
                       "save of a file was interrupted (\"fxt restore\" puts its old content\n"
                       "back).\n"));
    // Nothing below runs when help was shown, for which parse returns false, or when parse raises
    // a UsageError.
    if (!parser.parse(arguments, 1, -1, report.console()))
        return;

    FxtFileSet files(command);
    // Each name is added under report.run, and the loop goes on to the next name whatever run
    // returns.
    for (const QString &name : parser.arguments())
        report.run([&] { files.add(name); });
    Set set;
    // Every file's display name is known before the first check, since FileChecker gets them all
    // to name lines of earlier files.
    set.names = files.displayNames();
    // Long keys are warned about unless --no-long-keys is given.
    set.longKeys = !parser.isSet(noLongKeys);
    qsizetype unread = 0;
    for (qsizetype i = 0; i < files.files().size(); ++i) {
        // The index i is both the file's place in files.files() and in set.names. A false from
        // report.run counts the file as unread: with three files and the second unread, the last
        // line ends "; 1 file could not be read".
        if (!report.run([&] { checkFile(files.files()[i].name, i, set, report); }))
            ++unread;
    }
    // One file needs no total, as its own line already says it all.
    if (set.names.size() > 1) {
        QString line = QStringLiteral("%1 in all: ")
                           .arg(DisplayText::counted(set.names.size(), "file", "files")) +
                       counted(set.counts);
        if (unread > 0)
            line += QStringLiteral("; ") + DisplayText::counted(unread, "file", "files") +
                    QStringLiteral(" could not be read");
        report.result(line);
    }
}

void CheckCommand::checkFile(const QString &name, qsizetype file, Set &set, Report &report)
{
    // First, as what follows may be of a file that is neither old nor new.
    if (!InputFile::isStandardInput(name)) {
        if (const auto save = InterruptedSave::find(name))
            report.interruptedSave(save->message());
    }
    // The content stays in set.contents for as long as set.keys may refer to it, that is, while
    // the later files are checked.
    const QByteArray content = InputFile::read(name);
    set.contents.append(content);
    const QString input = set.names[file];
    // The last argument but two tells the checker whether this is the set's last file; each
    // finding is reported at once under the file's display name.
    const FileChecker::Outcome outcome = FileChecker::check(
        content, file, set.names, set.keys, file == set.names.size() - 1, set.longKeys,
        [&](const Finding &finding) { report.finding(input, finding); });
    const Counts &counts = outcome.counts;
    // The totals are added to before the summary line, so the set's line counts this file too.
    set.counts += counts;
    report.result(summary(input, counts, outcome.stopLine, outcome.gameStopLine));
}

QString CheckCommand::summary(const QString &input, const Counts &counts, qsizetype stopLine,
                              qsizetype gameStopLine)
{
    QString text = input + QStringLiteral(": ") + counted(counts);
    if (gameStopLine > 0)
        text += QStringLiteral("; the game stops at line %1").arg(gameStopLine);
    if (stopLine > 0)
        text += QStringLiteral("; the editor stops reading at line %1").arg(stopLine);
    return text;
}

// "4 entries, 1 error, 3 warnings, 2 notes"; notes only where there are
// some, as they are no problems.
QString CheckCommand::counted(const Counts &counts)
{
    QString text = DisplayText::counted(counts.entries, "entry", "entries");
    // Once errors or warnings are nonzero, both are written, the other one even at zero.
    if (counts.errors == 0 && counts.warnings == 0)
        text += QStringLiteral(", no problems");
    else
        text += QStringLiteral(", ") + DisplayText::counted(counts.errors, "error", "errors") +
                QStringLiteral(", ") + DisplayText::counted(counts.warnings, "warning", "warnings");
    if (counts.notes > 0)
        text += QStringLiteral(", ") + DisplayText::counted(counts.notes, "note", "notes");
    return text;
}

} // namespace glossmere
