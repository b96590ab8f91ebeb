#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdio>

namespace glossmere {

// A standard stream that is a console window taking text rather than
// bytes. A Windows console shows bytes in its own code page (850 or 866,
// not UTF-8), so a message naming a Greek or Cyrillic text would come out
// garbled; such a console is given the text as UTF-16. A terminal
// elsewhere takes bytes, and a file or pipe always does.
class ConsoleStream
{
public:
    static bool isTextConsole(std::FILE *stream);
    // Writes UTF-8 text to such a console; false with the system's text.
    static bool writeText(std::FILE *stream, QByteArrayView utf8, QString *error);
};

} // namespace glossmere
