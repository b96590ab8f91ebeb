/*
 * Loads one FXT input into an entry table through FxtReader and turns the reader's failure into a
 * ContentError with a single finding. It also lists the line numbers of a content's entries as
 * EditorReading numbers them.
 */
#include "fxtinput.h"

#include "displaytext.h"
#include "documenterror.h"
#include "editorreading.h"
#include "entrytable.h"
#include "fxtreader.h"
#include "inputfile.h"
#include "problems.h"

namespace glossmere {

namespace {

// The finding at which the editor stopped reading, from the reader's error.
Finding stopFinding(const DocumentError &error)
{
    switch (error.kind()) {
    case DocumentError::DuplicateKey:
        return Finding::duplicateKey(error.line(), DisplayText::quoted(error.lineKey()),
                                     error.firstLine());
    case DocumentError::NulByte:
        return Finding::nulByte(error.line());
    case DocumentError::General:
        break;
    }
    // A general error becomes a plain error finding at its line, carrying the reader's message.
    return {error.line(), Finding::Error, error.message()};
}

} // namespace

QByteArray FxtInput::load(const QString &name, EntryTable &table, const QString &outcome,
                          int exitStatus)
{
    const QByteArray content = InputFile::read(name);
    // Only FxtReader's failure is caught here: a DocumentError from InputFile::read leaves load()
    // as it is.
    try {
        FxtReader::load(content, table, InputFile::displayName(name));
    } catch (const DocumentError &error) {
        throw ContentError(InputFile::displayName(name), {stopFinding(error)}, outcome, exitStatus);
    }
    return content;
}

QList<qsizetype> FxtInput::entryLines(const QByteArray &content)
{
    QList<qsizetype> lines;
    EditorReading(content).read([&](const EditorReading::Line &line) {
        if (line.isEntry())
            lines.append(line.number());
    });
    return lines;
}

} // namespace glossmere
