#include "inputfile.h"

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
    if (!isStandardInput(name))
        return FileContent::read(name);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw DocumentError(QStringLiteral("Cannot read standard input. %1")
                                .arg(DocumentError::trimSystemText(in.errorString())));
    return FileContent::read(in, displayName(name));
}

} // namespace glossmere
