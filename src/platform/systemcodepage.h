#pragma once

#include <QByteArrayView>

namespace glossmere {

namespace SystemCodePage {

// The system's 8-bit ("ANSI") code page, as the system chooses it: on
// Windows GetACP(); elsewhere the locale stands for the system, from the
// first of LC_ALL, LC_CTYPE and LANG that is set (see forLocale). A page
// that is not one of the single-byte Windows pages (a multi-byte one such
// as 932) gives 1252.
int number();

// The page Windows would give a system of the locale named value ("ru_RU",
// "sr_RS@latin", "C.UTF-8"): by its language part, before "_", "." or "@";
// 1252 for any language outside the table, "C", "POSIX" and the empty name.
// Only the name is read: the locale need not be installed.
int forLocale(QByteArrayView value);

} // namespace SystemCodePage
} // namespace glossmere
