/*
 * Centres a window's outer frame on its owner's screen, or on its own screen when there is no
 * owner; a window without a screen is left where it is.
 */
#include "screencentre.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace glossmere {

void ScreenCentre::place(QWidget &window, const QWidget *owner)
{
    const QScreen *screen = owner ? owner->screen() : window.screen();
    if (!screen)
        return;
    const QRect client = window.geometry();
    const QRect framed = window.frameGeometry();
    // The frame's width on each side of the client area; all zero before the window has a frame.
    QMargins margins(client.left() - framed.left(), client.top() - framed.top(),
                     framed.right() - client.right(), framed.bottom() - client.bottom());
    if (margins.isNull() && owner && owner->window()->windowHandle())
        margins = owner->window()->windowHandle()->frameMargins();
    QRect frame = client.marginsAdded(margins);
    frame.moveCenter(screen->geometry().center());
    window.move(frame.topLeft());
}

} // namespace glossmere
