#include "entryrules.h"

#include "cp1252.h"
#include "documenterror.h"

namespace {

QString unencodable(QStringView text)
{
    const qsizetype at = Cp1252::firstUnencodable(text);
    return at < 0 ? QString() : DocumentError::unencodableCharacter(text, at).message();
}

} // namespace

QString EntryRules::keyProblem(QStringView key)
{
    if (key.contains(u'='))
        return QStringLiteral("Key may not contain equals sign (\"=\")");
    if (QString problem = unencodable(key); !problem.isEmpty())
        return problem;
    // Blanks would split the key when the file is read back, other codes up
    // to 32 would be trimmed or break the line.
    for (QChar c : key) {
        if (c.unicode() <= 32)
            return QStringLiteral("Key may not contain blanks or control characters");
    }
    if (key.startsWith(u'#') || key.startsWith(u';'))
        return QStringLiteral("Key may not start with \"#\" or \";\": the line would be read as a comment");
    return {};
}

QString EntryRules::textProblem(QStringView text)
{
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return QStringLiteral("Text may not contain line breaks or NUL characters");
    }
    return unencodable(text);
}
