#include "sessionblock.h"

#include <QWidget>

#include <windows.h>

namespace glossmere {

namespace {

// Only a real window has a reason: winId() would make one of a widget that
// is not shown yet, and a window of the offscreen platform has no HWND.
HWND handleOf(QWidget *window)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    const auto handle = reinterpret_cast<HWND>(window->window()->winId());
    return ::IsWindow(handle) ? handle : nullptr;
}

} // namespace

void SessionBlock::set(QWidget *window, const QString &reason)
{
    if (const HWND handle = handleOf(window))
        ::ShutdownBlockReasonCreate(handle, reinterpret_cast<const wchar_t *>(reason.utf16()));
}

void SessionBlock::clear(QWidget *window)
{
    if (const HWND handle = handleOf(window))
        ::ShutdownBlockReasonDestroy(handle);
}

} // namespace glossmere
