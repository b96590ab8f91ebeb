#include "commandarguments.h"

#include "displaytext.h"
#include "documenterror.h"
#include "systemarguments.h"

#include <QFile>

namespace glossmere {

namespace {

constexpr char16_t keptByteBase = 0xDC00; // U+DC80 to U+DCFF: the bytes 0x80 to 0xFF

bool isKeptByte(QChar c)
{
    return c.unicode() >= keptByteBase + 0x80 && c.unicode() <= keptByteBase + 0xFF;
}

// The length of the valid UTF-8 sequence word starts with, or 0.
qsizetype utf8SequenceLength(QByteArrayView word)
{
    const auto lead = static_cast<unsigned char>(word.front());
    const qsizetype length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
    if (length == 0 || length > word.size())
        return 0;
    const QByteArrayView sequence = word.first(length);
    // Overlong forms, surrogates and codes past U+10FFFF decode to U+FFFD,
    // which encodes to other bytes.
    return QString::fromUtf8(sequence).toUtf8() == sequence ? length : 0;
}

} // namespace

QStringList CommandArguments::decode(int argc, const char *const *argv)
{
    // Where the system keeps the command line as text, its words are taken
    // from there: they are exact already.
    if (std::optional<QStringList> words = SystemArguments::words())
        return *words;
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words.append(decode(QByteArrayView(argv[i])));
    return words;
}

QString CommandArguments::decode(QByteArrayView word)
{
    const QByteArray bytes = word.toByteArray();
    const QString decoded = QFile::decodeName(bytes);
    return QFile::encodeName(decoded) == bytes ? decoded : withBytesKept(word);
}

QString CommandArguments::withBytesKept(QByteArrayView word)
{
    QString kept;
    bool anyKept = false;
    while (!word.isEmpty()) {
        const qsizetype length = utf8SequenceLength(word);
        if (length > 0) {
            kept += QString::fromUtf8(word.first(length));
            word = word.sliced(length);
            continue;
        }
        kept += QChar(char16_t(keptByteBase + static_cast<unsigned char>(word.front())));
        anyKept = true;
        word = word.sliced(1);
    }
    if (anyKept)
        return kept;
    // UTF-8, yet not what the platform's file names take: every byte from
    // 0x80 up is kept, so that the word is still told apart.
    const QByteArray bytes = kept.toUtf8();
    kept.clear();
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        kept += QChar(char16_t(byte < 0x80 ? byte : keptByteBase + byte));
    }
    return kept;
}

bool CommandArguments::isExact(QStringView word)
{
    for (QChar c : word) {
        if (isKeptByte(c))
            return false;
    }
    return true;
}

QString CommandArguments::quoted(QStringView word)
{
    QString out = QStringLiteral("\"");
    for (QChar c : word) {
        if (isKeptByte(c))
            out +=
                QStringLiteral("\\x") + QString::number(c.unicode() - keptByteBase, 16).toUpper();
        else
            DisplayText::appendEscaped(out, c);
    }
    return out + u'"';
}

void CommandArguments::checkFileName(QStringView name)
{
    if (!isExact(name))
        throw DocumentError(
            QStringLiteral("the file name %1 is not valid UTF-8 and cannot be used as it is")
                .arg(quoted(name)));
}

} // namespace glossmere
