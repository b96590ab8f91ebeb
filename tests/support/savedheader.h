#pragma once

#include <QByteArray>

namespace glossmere {

// What Save writes before the entries, spelled out here rather than taken
// from the code under test.
inline const QByteArray savedHeader = "# Created with Glossmere 0.1 by Tavrenik\r\n"
                                      "#  Quorvath rocks for creating Sanny Builder and CLEO\r\n"
                                      "\r\n";

} // namespace glossmere
