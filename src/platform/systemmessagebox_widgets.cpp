/*
 * Builds Qt message boxes that take the place of the system's: each question gets its own buttons
 * with an explicit default and escape button, is sized and centred on the screen before exec()
 * runs it modally, and its answer is read back from the button that was clicked.
 */
#include "systemmessagebox.h"

#include "screencentre.h"

#include <QMessageBox>
#include <QPushButton>

namespace glossmere {

namespace {

QMessageBox::Icon iconOf(SystemMessageBox::Icon icon)
{
    // Indexed by SystemMessageBox::Icon, so the order must follow that enum: NoIcon, Warning,
    // Critical.
    constexpr QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Warning,
                                           QMessageBox::Critical};
    return icons[icon];
}

// Centred on the screen, as Windows places its message boxes, rather than
// on the owner as Qt does.
void centreOnScreen(QMessageBox &box, QWidget *owner)
{
    // Sized first, so that the frame's size is final before it is placed.
    box.adjustSize();
    ScreenCentre::place(box, owner);
}

} // namespace

bool SystemMessageBox::askYesNo(QWidget *owner, const QString &title, const QString &text,
                                Icon icon, bool yesIsDefault)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, owner);
    QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yesIsDefault ? yes : no);
    // Escape and the close box press No, so clickedButton() is no and the result is false.
    box.setEscapeButton(no);
    centreOnScreen(box, owner);
    box.exec();
    return box.clickedButton() == yes;
}

SystemMessageBox::Answer SystemMessageBox::askYesNoCancel(QWidget *owner, const QString &title,
                                                          const QString &text, Icon icon)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, owner);
    QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    centreOnScreen(box, owner);
    box.exec();
    if (box.clickedButton() == yes)
        return Yes;
    // Any other way of closing, Escape or the close box included, ends as Cancel.
    return box.clickedButton() == no ? No : Cancel;
}

void SystemMessageBox::show(QWidget *owner, const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::Ok, owner);
    centreOnScreen(box, owner);
    box.exec();
}

} // namespace glossmere
