#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace glossmere {

// The words of the command line as main gets them, in bytes, made into the
// strings the commands work with. Where the system keeps the command line
// as text (Windows, in UTF-16), the words are taken from the system
// instead, whole (see SystemArguments).
//
// A word is decoded as the platform decodes file names (QFile::decodeName).
// Qt's paths are strings, and a word that does not encode back to the same
// bytes (on Linux, one that is not UTF-8) would name another file, one with
// a replacement character for each byte it cannot hold. Such a word keeps
// every byte outside its valid UTF-8 as a lone surrogate, U+DC80 to U+DCFF,
// which no decoded word holds: it is told apart from every file name, and
// shown with the bytes it had.
class CommandArguments
{
public:
    // argv[1] to argv[argc - 1], or the system's words for them.
    static QStringList decode(int argc, const char *const *argv);
    static QString decode(QByteArrayView word);

    // Whether word stands for bytes a path can name as they are.
    static bool isExact(QStringView word);
    // word in double quotes, as messages show it: a byte it could not keep
    // as "\xFF", '"', '\' and control characters as DisplayText writes them.
    static QString quoted(QStringView word);
    // Raises a DocumentError, before anything is read or written, when name
    // does not name the file the command line said.
    static void checkFileName(QStringView name);

private:
    static QString withBytesKept(QByteArrayView word);
};

} // namespace glossmere
