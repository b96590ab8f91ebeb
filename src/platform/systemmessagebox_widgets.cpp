#include "systemmessagebox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace glossmere {

namespace {

QMessageBox::Icon iconOf(SystemMessageBox::Icon icon)
{
    constexpr QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Warning,
                                           QMessageBox::Critical};
    return icons[icon];
}

// Centred on the screen, as Windows places its message boxes, rather than
// on the owner as Qt does; with the frame the owner has, since the box
// gets its own only once it is shown.
void centreOnScreen(QMessageBox &box, QWidget *owner)
{
    const QScreen *screen = owner ? owner->screen() : box.screen();
    if (!screen)
        return;
    box.adjustSize();
    QMargins margins;
    if (owner && owner->window()->windowHandle())
        margins = owner->window()->windowHandle()->frameMargins();
    QRect frame = box.geometry().marginsAdded(margins);
    frame.moveCenter(screen->geometry().center());
    box.move(frame.topLeft()); // a box that was moved is not placed again
}

} // namespace

bool SystemMessageBox::askYesNo(QWidget *owner, const QString &title, const QString &text,
                                Icon icon, bool yesIsDefault)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, owner);
    QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yesIsDefault ? yes : no);
    box.setEscapeButton(no);
    centreOnScreen(box, owner);
    box.exec();
    return box.clickedButton() == yes;
}

void SystemMessageBox::show(QWidget *owner, const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::Ok, owner);
    centreOnScreen(box, owner);
    box.exec();
}

} // namespace glossmere
