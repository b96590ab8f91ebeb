#pragma once

class QWidget;

namespace glossmere {

// Places a window that Qt draws in the middle of its screen, frame and all,
// as Windows places its message boxes. A window not shown yet has no frame:
// it is taken to get the one owner's window has, so that its first showing
// sits where the later ones do. The window is not placed again by Qt once
// it was moved.
class ScreenCentre
{
public:
    static void place(QWidget &window, const QWidget *owner);
};

} // namespace glossmere
