/*
 * Maps the message-box calls onto MessageBoxW: the icon and buttons become type flags, the owner's
 * top-level window owns the box, and the button ID it returns becomes the answer.
 */
#include "systemmessagebox.h"

#include <QWidget>

#include <windows.h>

namespace glossmere {

namespace {

UINT iconOf(SystemMessageBox::Icon icon)
{
    // Indexed by the Icon enum; 0 adds no icon flag.
    constexpr UINT icons[] = {0, MB_ICONWARNING, MB_ICONERROR};
    return icons[icon];
}

HWND ownerOf(QWidget *owner)
{
    // A null HWND when there is no owner: the box then has no owning window.
    return owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
}

int messageBox(QWidget *owner, const QString &title, const QString &text, UINT type)
{
    return ::MessageBoxW(ownerOf(owner), reinterpret_cast<const wchar_t *>(text.utf16()),
                         reinterpret_cast<const wchar_t *>(title.utf16()), type);
}

} // namespace

bool SystemMessageBox::askYesNo(QWidget *owner, const QString &title, const QString &text,
                                Icon icon, bool yesIsDefault)
{
    // DEFBUTTON1 is Yes and DEFBUTTON2 is No, in MB_YESNO's order.
    const UINT defaultButton = yesIsDefault ? MB_DEFBUTTON1 : MB_DEFBUTTON2;
    // Any result but IDYES, an error's 0 included, reads as No.
    return messageBox(owner, title, text, MB_YESNO | defaultButton | iconOf(icon)) == IDYES;
}

// The system's box: Escape and the close box give IDCANCEL.
SystemMessageBox::Answer SystemMessageBox::askYesNoCancel(QWidget *owner, const QString &title,
                                                          const QString &text, Icon icon)
{
    switch (messageBox(owner, title, text, MB_YESNOCANCEL | MB_DEFBUTTON1 | iconOf(icon))) {
    case IDYES:
        return Yes;
    case IDNO:
        return No;
    default:
        return Cancel;
    }
}

void SystemMessageBox::show(QWidget *owner, const QString &title, const QString &text, Icon icon)
{
    messageBox(owner, title, text, MB_OK | iconOf(icon));
}

} // namespace glossmere
