#include "mimeappslist.h"

#include <QList>

namespace glossmere::MimeAppsList {

namespace {

// The lines of content, each with its line end (the last one may have none).
QList<QByteArray> splitLines(const QByteArray &content)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype end = content.indexOf('\n', start);
        const qsizetype next = end < 0 ? content.size() : end + 1;
        lines.append(content.mid(start, next - start));
        start = next;
    }
    return lines;
}

// A last line without a line end gets one when a line follows it.
void endLine(QByteArray &line)
{
    if (!line.endsWith('\n'))
        line += '\n';
}

bool isGroupHeader(const QByteArray &line)
{
    return line.trimmed().startsWith('[');
}

bool isDefaultsHeader(const QByteArray &line)
{
    return line.trimmed() == "[Default Applications]";
}

bool isKey(const QByteArray &line, const QByteArray &key)
{
    const qsizetype equals = line.indexOf('=');
    return equals > 0 && !line.trimmed().startsWith('#') && line.left(equals).trimmed() == key;
}

// Puts entry in place of the first mimeType line of the defaults group and
// drops the others; false when there is none.
bool replaceDefault(QList<QByteArray> &lines, const QByteArray &mimeType, const QByteArray &entry)
{
    bool inDefaults = false;
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size();) {
        if (isGroupHeader(lines[i]))
            inDefaults = isDefaultsHeader(lines[i]);
        else if (inDefaults && isKey(lines[i], mimeType)) {
            if (replaced) {
                lines.removeAt(i);
                continue;
            }
            lines[i] = entry;
            replaced = true;
        }
        ++i;
    }
    return replaced;
}

// Adds entry after the last line of the first defaults group that is not
// blank, or a new group at the end.
void addDefault(QList<QByteArray> &lines, const QByteArray &entry)
{
    qsizetype insertAt = -1;
    bool inDefaults = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isGroupHeader(lines[i])) {
            if (inDefaults)
                break;
            inDefaults = isDefaultsHeader(lines[i]);
        }
        if (inDefaults && !lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    if (insertAt >= 0) {
        endLine(lines[insertAt - 1]);
        lines.insert(insertAt, entry);
        return;
    }
    if (!lines.isEmpty()) {
        endLine(lines.last());
        if (!lines.last().trimmed().isEmpty())
            lines.append("\n");
    }
    lines.append("[Default Applications]\n");
    lines.append(entry);
}

} // namespace

QByteArray withDefault(const QByteArray &content, const QByteArray &mimeType,
                       const QByteArray &desktopId)
{
    const QByteArray entry = mimeType + '=' + desktopId + '\n';
    QList<QByteArray> lines = splitLines(content);
    if (!replaceDefault(lines, mimeType, entry))
        addDefault(lines, entry);
    return lines.join();
}

} // namespace glossmere::MimeAppsList
