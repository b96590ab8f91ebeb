#pragma once

#include "systemtexts.h"

#include <QString>

#include <cerrno>

// The main window's scenarios expect the document's messages spelled out
// here rather than taken from the code under test.
namespace glossmere {

// Messages as the document raises them; "$" stands for the test's folder.
inline QString cannotOpen(const QString &path)
{
    const QString missing =
        path.count(u'/') > 1 ? SystemTexts::pathNotFound() : SystemTexts::fileNotFound();
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, missing);
}

inline QString cannotCreate(const QString &path)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, SystemTexts::cRuntime(ENOENT));
}

inline QString duplicateKey(const QString &key)
{
    return QStringLiteral("A key with the name of \"%1\" already exists").arg(key);
}

// The message of a file read only in part: the reader's, where it stopped
// ("line 3; first on line 1"), and how many lines were not read.
inline QString partlyReadSaying(const QString &message, const QString &where,
                                const QString &notRead)
{
    return QStringLiteral(
               "%1 (%2). %3: the document is untitled, so that a save cannot replace the file "
               "with the part read")
        .arg(message, where, notRead);
}

inline QString partlyRead(const QString &message, const QString &where, int notRead)
{
    return partlyReadSaying(
        message, where,
        notRead == 1 ? QStringLiteral("That line was not read")
                     : QStringLiteral("The %1 lines from there on were not read").arg(notRead));
}

// The same for a file of which nothing could be read.
inline QString nothingRead(const QString &message)
{
    return message +
           QStringLiteral(". Nothing was read: the document is untitled, so that a save cannot "
                          "replace the file");
}

} // namespace glossmere
