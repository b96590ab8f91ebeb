/*
 * Passes the link to QDesktopServices, which needs no owner window; its result is dropped.
 */
#include "shellopen.h"

#include <QDesktopServices>
#include <QUrl>

namespace glossmere {

void ShellOpen::open(QWidget *, const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace glossmere
