/*
 * Runs fxt restore. For each named file it looks for an interrupted save, puts back the content
 * from the copy that save kept, and reports where the content came from. A file with no such save
 * gets a result line rather than an error.
 */
#include "restorecommand.h"

#include "commandparser.h"
#include "interruptedsave.h"
#include "report.h"

#include <QDir>
#include <QFileInfo>

namespace glossmere {

void RestoreCommand::run(const QStringList &arguments, Report &report)
{
    CommandParser parser(
        QStringLiteral("restore"), QStringLiteral("FILE..."),
        QStringLiteral("Puts back the content a file had before a save of it was interrupted (a\n"
                       "save over the file itself, which \"fxt check\" and \"fxt fmt\" report),\n"
                       "from the copy that save kept beside the file or in the cache folder,\n"
                       "and removes the copy. The content is written over the file in place,\n"
                       "the copy kept until it is on the disk. A file without such a copy is\n"
                       "left alone."));
    parser.addArgument(QStringLiteral("FILE"), QStringLiteral("An FXT file."));
    parser.setEpilogue(
        QStringLiteral("Exit status: 0 done, or nothing to put back; 2 a usage error or a file\n"
                       "that cannot be written.\n"));
    // At least one FILE is required, with no upper bound.
    if (!parser.parse(arguments, 1, -1, report.console()))
        return;
    // Each file gets its own report.run call, not one call for the whole loop.
    for (const QString &name : parser.arguments())
        report.run([&] { restoreFile(name, report); });
}

void RestoreCommand::restoreFile(const QString &name, Report &report)
{
    const auto save = InterruptedSave::find(name);
    // Having nothing to restore is a result, which fits exit status 0 in the epilogue.
    if (!save) {
        report.result(name + QStringLiteral(": no interrupted save"));
        return;
    }
    save->restore();
    // The copy's path is shown absolute, with native separators.
    report.result(
        name + QStringLiteral(": restored from \"%1\"")
                   .arg(QDir::toNativeSeparators(QFileInfo(save->copyPath()).absoluteFilePath())));
}

} // namespace glossmere
