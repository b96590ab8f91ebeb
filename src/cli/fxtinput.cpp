/*
 * Loads FXT content into an entry table, and lists the lines that hold entries. When FxtReader
 * rejects the content, FxtChecker reads it again to find the line of the first error. The
 * resulting ContentError then carries a numbered finding, not only the reader's message.
 * entryLines() scans up to the first NUL byte and keeps the number of each line that parses as an
 * entry.
 */
#include "fxtinput.h"

#include "contenterror.h"
#include "documenterror.h"
#include "entrytable.h"
#include "fxtchecker.h"
#include "fxtformat.h"
#include "fxtlinescanner.h"
#include "fxtreader.h"
#include "inputfile.h"

#include <algorithm>

namespace {

// The finding of content at which the editor stops reading.
Finding stopFinding(const QByteArray &content, const QString &readerMessage)
{
    FxtChecker checker(content);
    const QList<Finding> findings = checker.run();
    const auto stop = std::find_if(findings.begin(), findings.end(),
                                   [](const Finding &f) { return f.severity == Finding::Error; });
    return stop != findings.end() ? *stop : Finding{0, Finding::Error, readerMessage};
}

} // namespace

QByteArray FxtInput::load(const QString &name, EntryTable &table, const QString &outcome,
                          int exitStatus)
{
    const QByteArray content = InputFile::read(name);
    try {
        FxtReader::load(content, table, InputFile::displayName(name));
    } catch (const DocumentError &error) {
        // The content is checked only on this failure path, so a load that succeeds pays for a
        // single read.
        throw ContentError(InputFile::displayName(name), {stopFinding(content, error.message())},
                           outcome, exitStatus);
    }
    return content;
}

QList<qsizetype> FxtInput::entryLines(const QByteArray &content)
{
    // The editor reads nothing after a NUL byte, so the scan ends there too.
    const qsizetype nul = content.indexOf('\0');
    const QByteArrayView text =
        nul < 0 ? QByteArrayView(content) : QByteArrayView(content).first(nul);
    QList<qsizetype> lines;
    FxtLineScanner scanner(text);
    FxtLineScanner::Line raw;
    while (scanner.next(raw)) {
        if (FxtFormat::parse(text, raw.start, raw.end).kind == FxtFormat::Line::Entry)
            lines.append(raw.number);
    }
    return lines;
}
