#pragma once

#include <QString>

class QWidget;

namespace glossmere {

// The platform's own message box, modal to owner's window: on Windows the
// system's (MessageBoxW: centred on the screen, its buttons in the
// system's language, the system's sounds); elsewhere Qt's, centred on the
// screen as well.
class SystemMessageBox
{
public:
    enum Icon
    {
        NoIcon,
        Warning,
        Critical
    };
    // A question with Yes and No; true for Yes. Where the box can be
    // closed without a button (Escape, the close box), that is No.
    static bool askYesNo(QWidget *owner, const QString &title, const QString &text, Icon icon,
                         bool yesIsDefault);
    enum Answer
    {
        Yes,
        No,
        Cancel
    };
    // A question with Yes (the default), No and Cancel. Escape and the
    // close box are Cancel: the way back for a user who did not mean to go
    // on.
    static Answer askYesNoCancel(QWidget *owner, const QString &title, const QString &text,
                                 Icon icon);
    // A message with OK.
    static void show(QWidget *owner, const QString &title, const QString &text, Icon icon);
};

} // namespace glossmere
