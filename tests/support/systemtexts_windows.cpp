#include "systemtexts.h"

#include <QDir>

#include <windows.h>

#include <cstring>

namespace glossmere {

namespace {

QString withoutFullStop(QString text)
{
    while (text.endsWith(u'.') || text.endsWith(u' ') || text.endsWith(u'\n') ||
           text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace

QString SystemTexts::fileNotFound()
{
    return withoutFullStop(qt_error_string(ERROR_FILE_NOT_FOUND));
}

QString SystemTexts::pathNotFound()
{
    return withoutFullStop(qt_error_string(ERROR_PATH_NOT_FOUND));
}

QString SystemTexts::cRuntime(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

UnreadableFile::UnreadableFile(const QString &path) : m_path(path)
{
    const HANDLE handle =
        ::CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                      GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        m_handle = handle;
        m_available = true;
    }
}

UnreadableFile::~UnreadableFile()
{
    if (m_handle)
        ::CloseHandle(m_handle);
}

QString UnreadableFile::unavailableReason()
{
    return QStringLiteral("the file could not be opened for sole use");
}

QString UnreadableFile::reason()
{
    return QStringLiteral("The file is being used by another program");
}

bool UnreadableFile::blocksReplacing()
{
    return true;
}

} // namespace glossmere
