/*
 * Records where and why the reading of a file stopped and builds the message shown for it. It also
 * keeps the file's device and file numbers, so that a later path reaching the same file through
 * another name or a link matches it.
 */
#include "partialread.h"

#include "documenterror.h"
#include "filestatus.h"

#include <QLocale>

#include <algorithm>

namespace glossmere {

PartialRead::PartialRead(const QString &path, const DocumentError &error, qsizetype entriesRead)
    : m_path(path), m_errorMessage(error.message()), m_line(error.line()),
      m_firstLine(error.firstLine()), m_lineCount(error.lineCount()),
      m_nul(error.kind() == DocumentError::NulByte),
      // What comes before a NUL byte on its line was read; a line with a
      // duplicate key was not.
      m_linesRead(error.line() <= 0 ? 0
                  : m_nul           ? error.line()
                                    : error.line() - 1),
      m_entriesRead(entriesRead), m_number(numberOf(path))
{
}

QString PartialRead::message() const
{
    static const QString untitled =
        QStringLiteral("the document is untitled, so that a save cannot replace the file");
    if (m_line <= 0) {
        // The message says why; it may end in a full stop or nothing after
        // its last words.
        QString message = DocumentError::trimSystemText(m_errorMessage);
        return message + QStringLiteral(". Nothing was read: ") + untitled;
    }
    const QLocale locale = QLocale::system();
    QString where = QStringLiteral("line %1").arg(locale.toString(m_line));
    if (m_firstLine > 0)
        where += QStringLiteral("; first on line %1").arg(locale.toString(m_firstLine));
    const qsizetype after = std::max<qsizetype>(m_lineCount - m_line, 0);
    QString lines;
    if (m_nul) {
        lines =
            after == 0 ? QStringLiteral("The rest of that line was not read")
            : after == 1
                ? QStringLiteral("The rest of that line and the line after it were not read")
                : QStringLiteral("The rest of that line and the %1 lines after it were not read")
                      .arg(locale.toString(after));
    } else {
        lines = after == 0 ? QStringLiteral("That line was not read")
                           : QStringLiteral("The %1 lines from there on were not read")
                                 .arg(locale.toString(after + 1));
    }
    return QStringLiteral("%1 (%2). %3: %4 with the part read")
        .arg(m_errorMessage, where, lines, untitled);
}

bool PartialRead::isFile(const QString &path) const
{
    // A file whose identity could not be taken when it was read matches no path.
    return m_number && numberOf(path) == m_number;
}

std::optional<PartialRead::FileNumber> PartialRead::numberOf(const QString &path)
{
    const std::optional<FileIdentity> identity = FileStatus::identity(path);
    // A path whose identity cannot be taken gives nothing, which isFile treats as no match.
    if (!identity)
        return std::nullopt;
    return FileNumber{identity->device, identity->file};
}

} // namespace glossmere
