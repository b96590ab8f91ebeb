#pragma once

#include <QByteArray>

// Edits the text of a mimeapps.list file (the MIME Applications
// Associations files of freedesktop.org).
namespace glossmere::MimeAppsList {

// content with desktopId as the default application of mimeType. The
// mimeType line of the [Default Applications] group is replaced, so that
// another program's default is overwritten; where there is none, the line
// is added at the end of the group, or the group at the end of the file.
// Further mimeType lines of that group are dropped: readers differ in which
// of them they take. Every other line stays byte for byte.
QByteArray withDefault(const QByteArray &content, const QByteArray &mimeType,
                       const QByteArray &desktopId);

} // namespace glossmere::MimeAppsList
