/*
 * Collects the inputs of one command into an ordered list of files, each with a name for reading
 * and one for messages, and refuses a file the list already has. add() numbers each argument and
 * expands a folder through GameFolder::textFiles. Each file goes to addFile(), which compares an
 * Identity from identify() with every earlier one through same(). m_files and m_identities are
 * parallel lists kept in step, index for index.
 */
#include "fxtfileset.h"

#include "commandarguments.h"
#include "documenterror.h"
#include "gamefolder.h"
#include "inputfile.h"
#include "problems.h"

#include <QDir>

namespace glossmere {

void FxtFileSet::add(const QString &name)
{
    // Every file of this argument, whether one file or a whole folder, gets this number in its
    // Identity, so addFile() never compares the files of one folder with each other.
    ++m_arguments;
    const bool isFolder = !InputFile::isStandardInput(name) && CommandArguments::isExact(name) &&
                          QFileInfo(name).isDir();
    if (isFolder) {
        addFolder(name);
    } else if (const std::optional<QString> twice = addFile(name, InputFile::displayName(name))) {
        throw UsageError(*twice, m_command);
    }
}

void FxtFileSet::addFolder(const QString &name)
{
    const QDir folder(name);
    const QString path = QDir::toNativeSeparators(folder.absolutePath());
    if (!QFileInfo(name).isReadable())
        throw DocumentError(
            QStringLiteral("Cannot read folder \"%1\": its files cannot be listed.").arg(path));
    // A file that cannot be read is reported when it is read.
    const QStringList names = GameFolder::textFiles(folder);
    // With no .fxt file listed, the extra filter tells a folder with nothing in it at all, hidden
    // and system entries counted, from one that holds other entries.
    if (names.isEmpty()) {
        const bool empty =
            folder.isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        throw DocumentError(
            empty ? QStringLiteral("The folder \"%1\" is empty.").arg(path)
                  : QStringLiteral("The folder \"%1\" holds no .fxt file.").arg(path));
    }
    // A file named before stays where it was, and the folder's other files
    // are all added: only then is the repetition reported.
    QStringList repeated;
    for (const QString &file : names) {
        if (const std::optional<QString> twice =
                addFile(folder.filePath(file), GameFolder::displayName(folder, file)))
            repeated.append(*twice);
    }
    // The messages go out as one UsageError, each after the first on its own line behind "fxt: ".
    if (!repeated.isEmpty())
        throw UsageError(repeated.join(QStringLiteral("\nfxt: ")), m_command);
}

std::optional<QString> FxtFileSet::addFile(const QString &name, const QString &displayName)
{
    const Identity identity = identify(name);
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        // Skips entries of the same argument and entries that are another file, and the first
        // match wins. For "-" named twice, the argument numbers 1 and 2 differ, both are standard
        // input, and both display names are "<stdin>", so the "named twice" message is returned.
        if (m_identities[i].argument == identity.argument || !same(m_identities[i], identity))
            continue;
        const QString first = m_files[i].displayName;
        return first == displayName
                   ? QStringLiteral("\"%1\" is named twice: it is checked once").arg(displayName)
                   : QStringLiteral(
                         "\"%1\" is the same file as \"%2\": it is checked once, as \"%2\"")
                         .arg(displayName, first);
    }
    m_files.append({name, displayName});
    m_identities.append(identity);
    return std::nullopt;
}

FxtFileSet::Identity FxtFileSet::identify(const QString &name) const
{
    Identity identity;
    identity.argument = m_arguments;
    if (InputFile::isStandardInput(name)) {
        identity.standardInput = true;
        return identity;
    }
    identity.info = QFileInfo(name);
    // Only a name that does not exist gets a path, the cleaned absolute one, so same() compares
    // such names by that text and existing files by QFileInfo equality.
    if (!identity.info.exists())
        identity.path = QDir::cleanPath(identity.info.absoluteFilePath());
    return identity;
}

bool FxtFileSet::same(const Identity &a, const Identity &b)
{
    if (a.standardInput || b.standardInput)
        return a.standardInput == b.standardInput;
    if (a.path.isEmpty() != b.path.isEmpty())
        return false; // one exists, the other does not
    return a.path.isEmpty() ? a.info == b.info : a.path == b.path;
}

QStringList FxtFileSet::displayNames() const
{
    QStringList names;
    for (const File &file : m_files)
        names.append(file.displayName);
    return names;
}

} // namespace glossmere
