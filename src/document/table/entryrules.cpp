#include "entryrules.h"

#include "codepage.h"
#include "documenterror.h"
#include "keptends.h"

#include <algorithm>
#include <array>

namespace glossmere {

namespace {

QString unencodable(QStringView text)
{
    const qsizetype at = CodePage::firstUnencodable(text);
    return at < 0 ? QString() : DocumentError::unencodableCharacter(text, at).message();
}

// The key's part of EntryRules::entryProblem(): the line "key text" is
// read back trimmed of codes up to 32 at both ends, split at its first
// blank, the key cut at its first "=".
QString keyLineProblem(QStringView key, bool textIsEmpty)
{
    if (key.isEmpty())
        return QStringLiteral("Key may not be empty: an entry without a key is not saved");
    if (key.contains(u'='))
        return QStringLiteral("Key may not contain equals sign (\"=\")");
    for (QChar c : key) {
        if (c == u' ' || c == u'\r' || c == u'\n' || c == u'\0')
            return QStringLiteral("Key may not contain blanks, line breaks or NUL characters");
    }
    if (key.startsWith(u'#') || key.startsWith(u';'))
        return QStringLiteral("Key may not start with \"#\" or \";\": the line would be read as a "
                              "comment");
    if (key.front().unicode() <= 32)
        return QStringLiteral("Key may not start with a control character: reading the file "
                              "trims it");
    if (textIsEmpty && key.back().unicode() <= 32)
        return QStringLiteral("Key may not end with a control character when the text is empty: "
                              "reading the file trims it");
    return {};
}

} // namespace

namespace {

// The characters a key may not hold anywhere.
QString keyCharactersProblem(QStringView key)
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
    return {};
}

bool startsAsComment(QStringView key)
{
    return key.startsWith(u'#') || key.startsWith(u';');
}

QString commentStartProblem()
{
    return QStringLiteral(
        "Key may not start with \"#\" or \";\": the line would be read as a comment");
}

// What an edit from before to after put in: after without the longest
// start and end it shares with before.
QStringView insertedPart(QStringView before, QStringView after)
{
    auto [start, end] = KeptEnds::of(before, after);
    // A surrogate pair is judged whole.
    if (start > 0 && after[start - 1].isHighSurrogate())
        --start;
    if (end > 0 && after[after.size() - end].isLowSurrogate())
        --end;
    return after.sliced(start, after.size() - end - start);
}

} // namespace

QString EntryRules::keyProblem(QStringView key)
{
    if (QString problem = keyCharactersProblem(key); !problem.isEmpty())
        return problem;
    if (startsAsComment(key))
        return commentStartProblem();
    return {};
}

QString EntryRules::keyEditProblem(QStringView before, QStringView after)
{
    if (QString problem = keyCharactersProblem(insertedPart(before, after)); !problem.isEmpty())
        return problem;
    if (startsAsComment(after) && !startsAsComment(before))
        return commentStartProblem();
    return {};
}

QString EntryRules::textEditProblem(QStringView before, QStringView after)
{
    return textProblem(insertedPart(before, after));
}

QString EntryRules::textProblem(QStringView text)
{
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return QStringLiteral("Text may not contain line breaks or NUL characters");
    }
    return unencodable(text);
}

bool EntryRules::isPlainEntry(QByteArrayView key, QByteArrayView text)
{
    // The rules of entryProblem() for ASCII, where no character is one the
    // page cannot hold: a table of what each byte may not be in, looked up
    // once for each byte.
    enum : unsigned char
    {
        notInKey = 1,
        notInText = 2
    };
    static const std::array<unsigned char, 256> refused = [] {
        std::array<unsigned char, 256> made{};
        for (int b = 0x80; b < 256; ++b)
            made[std::size_t(b)] = notInKey | notInText;
        for (const char c : {'\r', '\n', '\0'})
            made[uchar(c)] = notInKey | notInText;
        for (const char c : {'=', ' '})
            made[uchar(c)] = notInKey;
        return made;
    }();
    const auto byte = [](char c) { return static_cast<unsigned char>(c); };
    if (!CodePage::keepsAscii() || key.isEmpty())
        return false;
    if (byte(key.front()) <= 32 || key.front() == '#' || key.front() == ';')
        return false;
    if (text.isEmpty() ? byte(key.back()) <= 32 : byte(text.back()) <= 32)
        return false;
    unsigned char found = 0;
    for (const char c : key)
        found |= refused[byte(c)] & notInKey;
    for (const char c : text)
        found |= refused[byte(c)] & notInText;
    return found == 0;
}

QString EntryRules::entryProblem(QStringView key, QStringView text)
{
    if (QString problem = keyLineProblem(key, text.isEmpty()); !problem.isEmpty())
        return problem;
    if (QString problem = unencodable(key); !problem.isEmpty())
        return problem;
    if (QString problem = textProblem(text); !problem.isEmpty())
        return problem;
    if (!text.isEmpty() && text.back().unicode() <= 32)
        return QStringLiteral("Text may not end with blanks or control characters: reading the "
                              "file trims them");
    return {};
}

} // namespace glossmere
