/*
 * Takes a snapshot of a folder tree as a map from relative path to bytes, writes such a map back
 * to disk, and renders it as printable lines for comparing. Folders are keys ending in "/" with
 * empty content, the form that filesIn produces and createFiles reads. withCopyRecords appends an
 * interrupted-save record to each file named like a copy.
 */
#include "folderfiles.h"

#include "interruptedsave.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace glossmere {

Files filesIn(const QString &folder)
{
    Files files;
    const QDir root(folder);
    // Hidden is needed so that dot-named copy files are listed too.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = root.relativeFilePath(info.filePath());
        if (info.isDir()) {
            files.insert(name + u'/', QByteArray());
            continue;
        }
        QFile file(info.filePath());
        // An unreadable file ends the run rather than giving a partial snapshot.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(info.filePath()));
        files.insert(name, file.readAll());
    }
    return files;
}

Files withCopyRecords(Files files, const QString &folder)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString name = QFileInfo(it.key()).fileName();
        const qsizetype mark = name.lastIndexOf(QLatin1String("~0-"));
        // A copy name is a dot, the target's name, "~0-" and exactly six more characters:
        // ".a.fxt~0-abc123" has mark 6 and size 15, so the target is "a.fxt".
        if (!name.startsWith(u'.') || mark < 0 || name.size() != mark + 9)
            continue;
        InterruptedSave::Record record;
        record.target = QDir::cleanPath(folder + u'/' + QFileInfo(it.key()).path() + u'/' +
                                        name.mid(1, mark - 1));
        // The size is taken before the record is appended.
        record.oldSize = it.value().size();
        it.value() += InterruptedSave::encode(record);
    }
    return files;
}

void createFiles(const QString &folder, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + u'/' + it.key();
        if (it.key().endsWith(u'/')) {
            QDir().mkpath(path);
            continue;
        }
        // Parent folders are made here, so "sub/a.fxt" needs no "sub/" key of its own.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

QStringList described(const Files &files)
{
    QStringList lines;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QString bytes;
        for (char c : it.value()) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte == '\r')
                bytes += QLatin1String("\\r");
            else if (byte == '\n')
                bytes += QLatin1String("\\n");
            else if (byte < 0x20 || byte >= 0x7F || byte == '\\')
                bytes += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
            else
                bytes += QLatin1Char(c);
        }
        lines.append(it.key() + QLatin1String(": ") + bytes);
    }
    return lines;
}

} // namespace glossmere
