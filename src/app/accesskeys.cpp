/*
 * Gives each caption of one menu its own access letter. Captions are handled in order, and a set
 * keeps the lowercased letters taken so far. A caption whose letter is already taken has its "&"
 * moved to the first free letter or digit.
 */
#include "accesskeys.h"

#include <QSet>

namespace glossmere {

namespace {

// Position of the access letter (the character after a single "&"), or -1.
qsizetype accessPosition(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return i + 1;
        // Skipping the second "&" keeps "a&&&x" from matching the literal pair; it yields the "x".
        // A trailing lone "&" is never reached by the loop, so it gives -1.
        ++i; // "&&" is a literal ampersand
    }
    return -1;
}

QString withoutAmpersand(QString caption, qsizetype letter)
{
    return caption.remove(letter - 1, 1);
}

} // namespace

QStringList AccessKeys::makeUnique(const QStringList &captions)
{
    QSet<QChar> used;
    QStringList result;
    for (const QString &caption : captions) {
        const qsizetype letter = accessPosition(caption);
        if (letter < 0) {
            result.append(caption);
            continue;
        }
        // Case is ignored, so "&File" and "&find" clash.
        const QChar key = caption[letter].toLower();
        if (!used.contains(key)) {
            used.insert(key);
            result.append(caption);
            continue;
        }
        const QString plain = withoutAmpersand(caption, letter);
        QString unique = caption;
        // For example, "&Open" then "&Options": in "Options" the "o" is taken, so the result is
        // "O&ptions".
        for (qsizetype i = 0; i < plain.size(); ++i) {
            const QChar c = plain[i].toLower();
            if (c.isLetterOrNumber() && !used.contains(c)) {
                used.insert(c);
                unique = QString(plain).insert(i, u'&');
                break;
            }
        }
        // With no free letter or digit, the caption stays as given, duplicate letter and all.
        result.append(unique);
    }
    return result;
}

} // namespace glossmere
