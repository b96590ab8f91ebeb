#include "systemtexts.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace glossmere {

QString SystemTexts::fileNotFound()
{
    return cRuntime(ENOENT);
}

QString SystemTexts::pathNotFound()
{
    return cRuntime(ENOENT);
}

QString SystemTexts::cRuntime(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

UnreadableFile::UnreadableFile(const QString &path) : m_path(path)
{
    m_available = ::geteuid() != 0 && QFile::setPermissions(path, QFileDevice::WriteOwner);
}

UnreadableFile::~UnreadableFile()
{
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString UnreadableFile::unavailableReason()
{
    return QStringLiteral("root reads every file");
}

QString UnreadableFile::reason()
{
    return SystemTexts::cRuntime(EACCES);
}

bool UnreadableFile::blocksReplacing()
{
    return false;
}

} // namespace glossmere
