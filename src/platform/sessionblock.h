#pragma once

#include <QString>

class QWidget;

namespace glossmere {

// Tells the system that ending the session now would lose work: while a
// reason is set for a window, Windows names it on the screen that waits
// for programs at log-off or shutdown (ShutdownBlockReasonCreate), so that
// the user sees why before choosing to end anyway. Where a session manager
// asks the program itself (X11), the question is all there is, and this
// does nothing.
class SessionBlock
{
public:
    static void set(QWidget *window, const QString &reason);
    static void clear(QWidget *window);
};

} // namespace glossmere
