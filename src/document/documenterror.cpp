/*
 * Builds the DocumentError values that the table, reader and writer throw. Each factory writes the
 * message the user will see, sets the kind (duplicate key, NUL byte) or the extra fields, and
 * returns the error by value for the caller to throw. A message that names a file shows its path
 * absolute, with native separators, followed by the system's text with its trailing blanks, line
 * breaks and full stops trimmed off. atLine and ofLines return the error itself, so a reader can
 * chain them onto a factory's result in the throw expression.
 */
#include "documenterror.h"

#include "codepage.h"

#include <QDir>
#include <QFileInfo>

namespace glossmere {

namespace {

// QFileInfo resolves a relative path against the current working directory, so the message names
// the same file wherever the user looks for it.
QString absolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The pattern's %1 is the absolute path and its %2 the trimmed system text. For example, "Cannot
// open file \"%1\". %2" with "Access is denied.\r\n" gives "Cannot open file \"C:\\x.fxt\". Access
// is denied", with no doubled full stop.
QString withPath(const char *pattern, const QString &path, const QString &systemText)
{
    return QString::fromLatin1(pattern).arg(absolute(path),
                                            DocumentError::trimSystemText(systemText));
}

} // namespace

// The QString is kept beside what() so that message() returns the text without a round trip
// through the UTF-8 std::string.
DocumentError::DocumentError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// Returns *this so the call can be chained before a throw. The key defaults to empty and firstLine
// to 0 when the failure is not a duplicate key.
DocumentError &DocumentError::atLine(qsizetype line, const QByteArray &key, qsizetype firstLine)
{
    m_line = line;
    m_lineKey = key;
    m_firstLine = firstLine;
    return *this;
}

DocumentError &DocumentError::ofLines(qsizetype count)
{
    m_lineCount = count;
    return *this;
}

// existingEntry stays -1 when the caller does not know which entry holds the key.
DocumentError DocumentError::duplicateKey(const QString &key, qsizetype existingEntry)
{
    DocumentError error(QStringLiteral("A key with the name of \"%1\" already exists").arg(key));
    error.m_kind = DuplicateKey;
    error.m_existingEntry = existingEntry;
    return error;
}

DocumentError DocumentError::indexOutOfBounds(qsizetype index)
{
    return DocumentError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

DocumentError DocumentError::unencodableCharacter(QStringView text, qsizetype at)
{
    // Two code units count as one character only when a high surrogate is followed inside text by
    // a low one. A lone surrogate is reported as its own code unit.
    const bool pair =
        text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    const char32_t code =
        pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
    const QString character = text.sliced(at, pair ? 2 : 1).toString();
    // The code is padded to at least four hex digits. For example, code 0x416 gives "0416", and a
    // pair for 0x1F600 gives "1F600".
    const QString hex = QString::number(code, 16).toUpper().rightJustified(4, u'0');
    // The page named, so that a translator whose system has another script
    // sees why, and what to choose instead.
    const int page = CodePage::number();
    return DocumentError(
        QStringLiteral("The character \"%1\" (U+%2) is not in code page %3 (%4), so an "
                       "FXT file cannot hold it")
            .arg(character, hex, QString::number(page), CodePage::name(page)));
}

DocumentError DocumentError::cannotOpen(const QString &path, const QString &systemText)
{
    return DocumentError(withPath("Cannot open file \"%1\". %2", path, systemText));
}

DocumentError DocumentError::cannotRead(const QString &path, const QString &systemText)
{
    return DocumentError(withPath("Cannot read file \"%1\". %2", path, systemText));
}

DocumentError DocumentError::cannotCreate(const QString &path, const QString &systemText)
{
    return DocumentError(withPath("Cannot create file \"%1\". %2", path, systemText));
}

DocumentError DocumentError::nulByte(const QString &path)
{
    DocumentError error(
        QStringLiteral("File \"%1\" contains a NUL byte; the lines after it were not read")
            .arg(absolute(path)));
    error.m_kind = NulByte;
    return error;
}

DocumentError DocumentError::fileTooLarge(const QString &path)
{
    return DocumentError(QStringLiteral("File \"%1\" is too large to be opened (2 GB at the most)")
                             .arg(absolute(path)));
}

DocumentError DocumentError::fileTooLargeToSave(const QString &path)
{
    return DocumentError(QStringLiteral("File \"%1\" is too large to be saved (2 GB at the most)")
                             .arg(absolute(path)));
}

DocumentError DocumentError::oldContentKeptIn(const QString &path, const QString &copyPath,
                                              const QString &reason)
{
    DocumentError error(QStringLiteral("File \"%1\" could not be saved nor put back as it was; "
                                       "its old content is kept in \"%2\"")
                            .arg(absolute(path), absolute(copyPath)));
    error.m_reason = trimSystemText(reason);
    return error;
}

DocumentError DocumentError::changedWhileSaving(const QString &path)
{
    return DocumentError(
        QStringLiteral(
            "File \"%1\" was changed by another program while it was saved; nothing was written")
            .arg(absolute(path)));
}

DocumentError DocumentError::streamWrite(const QString &reason)
{
    DocumentError error(QStringLiteral("Stream write error"));
    error.m_reason = trimSystemText(reason);
    return error;
}

// Trims from the end only, and leading text is kept. "Access is denied.\r\n" becomes "Access is
// denied", and a text made only of dots and blanks becomes empty.
QString DocumentError::trimSystemText(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text[end - 1];
        if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n') &&
            c != QLatin1Char('.'))
            break;
        --end;
    }
    return text.left(end);
}

} // namespace glossmere
