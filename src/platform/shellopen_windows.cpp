/*
 * Opens a link through the shell's open verb, owned by the owner's top-level window.
 */
#include "shellopen.h"

#include <QUrl>
#include <QWidget>

#include <windows.h>

#include <shellapi.h>

namespace glossmere {

void ShellOpen::open(QWidget *owner, const QUrl &url)
{
    // Fully encoded, so the shell gets one percent-escaped string.
    const QString link = url.toString(QUrl::FullyEncoded);
    // Without an owner, the shell's windows have none.
    const HWND window = owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
    ::ShellExecuteW(window, L"open", reinterpret_cast<const wchar_t *>(link.utf16()), nullptr,
                    nullptr, SW_SHOWNORMAL);
}

} // namespace glossmere
