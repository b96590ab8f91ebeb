#pragma once

class QUrl;
class QWidget;

namespace glossmere {

// Hands a link to the desktop's shell to open, as a click on a link would,
// owned by owner's window. Nothing is said when no program takes it.
//
// On Windows the shell's "open" verb (ShellExecuteW, shown normally): Qt's
// own way there starts the mail program it finds in the registry itself,
// and finds none where the shell would still know one (Wine's desktop).
// Elsewhere the desktop's opener (QDesktopServices).
class ShellOpen
{
public:
    static void open(QWidget *owner, const QUrl &url);
};

} // namespace glossmere
