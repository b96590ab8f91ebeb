#include "windowspaths.h"

#include <QDir>

#include <windows.h>

#include <array>
#include <cwchar>

namespace glossmere::WindowsPaths {

namespace {

// The system's own full path for path, as it resolves "." and "..", drops
// trailing dots and blanks of the name and takes a relative path from the
// current folder; empty when it cannot tell.
std::wstring fullPath(const std::wstring &path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length); // the size it needs, its NUL included
    }
}

// The last part of path; "C:con.fxt" is con.fxt in the current folder of
// drive C.
QStringView fileNameOf(const QString &path)
{
    qsizetype start = path.size();
    while (start > 0 && path[start - 1] != u'/' && path[start - 1] != u'\\')
        --start;
    if (start == 0 && path.size() >= 2 && path[1] == u':')
        start = 2;
    return QStringView(path).sliced(start);
}

bool startsWith(const std::wstring &text, const wchar_t *prefix)
{
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

} // namespace

std::wstring native(const QString &path)
{
    const std::wstring plain = QDir::toNativeSeparators(path).toStdWString();
    // A path already in the system's own forms (\\?\, \\.\) is taken as it
    // is; so is every path that fits.
    if (startsWith(plain, LR"(\\?\)") || startsWith(plain, LR"(\\.\)"))
        return plain;
    const std::wstring full = fullPath(plain);
    if (full.size() < MAX_PATH)
        return plain;
    // The \\?\ form is taken as it stands, without the resolving that the
    // plain form gets: it must be the full path already.
    if (startsWith(full, LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

bool isReservedDeviceName(QStringView fileName)
{
    // The system's rule: the name up to its first dot (a colon starts a
    // stream's name), without the blanks at its end.
    qsizetype end = 0;
    while (end < fileName.size() && fileName[end] != u'.' && fileName[end] != u':')
        ++end;
    while (end > 0 && fileName[end - 1] == u' ')
        --end;
    const QStringView stem = fileName.first(end);
    static constexpr std::array<QStringView, 6> devices = {u"CON", u"PRN",    u"AUX",
                                                           u"NUL", u"CONIN$", u"CONOUT$"};
    for (const QStringView device : devices) {
        if (stem.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4)
        return false;
    const QStringView port = stem.first(3);
    if (port.compare(u"COM", Qt::CaseInsensitive) != 0 &&
        port.compare(u"LPT", Qt::CaseInsensitive) != 0)
        return false;
    // Windows takes the superscripts of Latin-1 for digits there too.
    const char16_t digit = stem[3].unicode();
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
           digit == u'\u00B3';
}

bool namesReservedDevice(const QString &path)
{
    return isReservedDeviceName(fileNameOf(path));
}

QString reservedDeviceNameText(const QString &path)
{
    return QStringLiteral("\"%1\" is a name Windows reserves for a device")
        .arg(fileNameOf(path).toString());
}

} // namespace glossmere::WindowsPaths
