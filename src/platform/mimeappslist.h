#pragma once

#include <QByteArray>
#include <QList>

// Edits the text of a mimeapps.list file (the MIME Applications
// Associations files of freedesktop.org).
class MimeAppsList
{
public:
    // content with desktopId as the default application of mimeType. The
    // mimeType line of the [Default Applications] group is replaced, so that
    // another program's default is overwritten; where there is none, the
    // line is added at the end of the group, or the group at the end of the
    // file. Further mimeType lines of that group are dropped: readers differ
    // in which of them they take. Every other line stays byte for byte.
    static QByteArray withDefault(const QByteArray &content, const QByteArray &mimeType,
                                  const QByteArray &desktopId);

private:
    static QList<QByteArray> splitLines(const QByteArray &content);
    static bool replaceDefault(QList<QByteArray> &lines, const QByteArray &mimeType,
                               const QByteArray &entry);
    static void addDefault(QList<QByteArray> &lines, const QByteArray &entry);
    static void endLine(QByteArray &line);
    static bool isGroupHeader(const QByteArray &line);
    static bool isDefaultsHeader(const QByteArray &line);
    static bool isKey(const QByteArray &line, const QByteArray &key);
};
