#include "inputfile.h"

#include "commandarguments.h"
#include "documenterror.h"
#include "filecontent.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace glossmere {

QString InputFile::displayName(const QString &name)
{
    return isStandardInput(name) ? QStringLiteral("<stdin>") : name;
}

QByteArray InputFile::read(const QString &name)
{
    if (isStandardInput(name))
        return readStandardInput();
    CommandArguments::checkFileName(name);
    return FileContent::read(name);
}

// Not through FileContent, whose messages name a file by its absolute
// path: standard input has none, and is named as in every other message.
// Read with the C runtime's own calls: Qt's file engine takes the end of a
// pipe on Windows (ERROR_BROKEN_PIPE) for a failure.
QByteArray InputFile::readStandardInput()
{
    const QString name = displayName(QStringLiteral("-"));
    const auto cannotRead = [&](const QString &reason) {
        return DocumentError(
            QStringLiteral("Cannot read %1. %2").arg(name, DocumentError::trimSystemText(reason)));
    };
    QByteArray content;
    {
        // A file given as standard input is read in one piece.
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered) && !in.isSequential())
            content.reserve(
                qsizetype(qBound<qint64>(0, in.size() - in.pos(), FileContent::maximumSize)));
    }
    char block[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, stdin);
        if (n == 0) {
            if (std::ferror(stdin))
                throw cannotRead(QString::fromLocal8Bit(std::strerror(errno)));
            return content;
        }
        if (content.size() + qsizetype(n) > FileContent::maximumSize)
            throw DocumentError(
                QStringLiteral("%1 is too large to be read (2 GB at the most)").arg(name));
        content.append(block, qsizetype(n));
    }
}

} // namespace glossmere
