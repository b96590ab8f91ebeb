#include "inputfile.h"

#include "commandarguments.h"
#include "documenterror.h"
#include "filecontent.h"

#include <QFile>

#include <cstdio>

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
QByteArray InputFile::readStandardInput()
{
    const QString name = displayName(QStringLiteral("-"));
    const auto cannotRead = [&](const QFile &in) {
        return DocumentError(QStringLiteral("Cannot read %1. %2")
                                 .arg(name, DocumentError::trimSystemText(in.errorString())));
    };
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw cannotRead(in);
    QByteArray content;
    if (!in.isSequential())
        content.reserve(
            qsizetype(qBound<qint64>(0, in.size() - in.pos(), FileContent::maximumSize)));
    char block[1 << 16];
    for (;;) {
        const qint64 n = in.read(block, sizeof block);
        if (n < 0)
            throw cannotRead(in);
        if (n == 0)
            return content;
        if (content.size() + n > FileContent::maximumSize)
            throw DocumentError(
                QStringLiteral("%1 is too large to be read (2 GB at the most)").arg(name));
        content.append(block, qsizetype(n));
    }
}

} // namespace glossmere
