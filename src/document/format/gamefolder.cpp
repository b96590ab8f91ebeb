/*
 * Gathers the game text files of a file's folder that are read before that file, in read order,
 * and loads each one's keys into m_keys under its index in m_fileNames. The constructor walks the
 * sorted list from textFiles, reads each file whole and adds its keys up to any NUL byte. It
 * appends the file itself last so that fileNumber() names it. m_contents keeps alive the bytes the
 * keys refer to.
 */
#include "gamefolder.h"

#include "documenterror.h"
#include "editorreading.h"
#include "filecontent.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace glossmere {

QStringList GameFolder::textFiles(const QDir &folder)
{
    QStringList names = folder.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Unsorted);
    names.removeIf([](const QString &file) { return !GameReading::isTextFile(file); });
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return GameReading::readsBefore(a, b); });
    return names;
}

QString GameFolder::displayName(const QDir &folder, const QString &name)
{
    return QDir::toNativeSeparators(folder.filePath(name));
}

GameFolder::GameFolder(const QString &filePath)
{
    const QFileInfo info(filePath);
    const QDir folder(info.path());
    const QString self = info.fileName();
    for (const QString &name : textFiles(folder)) {
        // The names are sorted by readsBefore, so the first one not read before self ends the
        // loop.
        if (!GameReading::readsBefore(name, self))
            break;
        m_fileNames.append(displayName(folder, name));
        try {
            m_contents.append(FileContent::read(folder.filePath(name)));
        } catch (const DocumentError &) {
            continue; // its number stays taken, as in `fxt check`
        }
        // What the editor reads of it: up to a NUL byte, if any.
        m_keys.addFile(EditorReading(m_contents.back()).content(), m_fileNames.size() - 1);
    }
    m_fileNames.append(displayName(folder, self));
}

} // namespace glossmere
