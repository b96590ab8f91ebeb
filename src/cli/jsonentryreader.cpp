/*
 * Turns JSON text into entries for an EntryImporter: QJsonDocument parses the whole text, then
 * each array element is checked and handed on with the line it starts on. A parse error, or a top
 * level that is not an array, ends the read with one error finding and imports nothing. An element
 * that is not a proper entry gives an error finding at its line, and the elements after it are
 * still read.
 */
#include "jsonentryreader.h"

#include "entryimporter.h"
#include "jsonelementlines.h"
#include "textlines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace glossmere {

void JsonEntryReader::read(const QByteArray &text, EntryImporter &importer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // error.offset is a byte offset into text, turned into a line number from 1 by counting
        // the LFs before it.
        importer.addFinding({TextLines::lineAt(text, error.offset), Finding::Error,
                             QStringLiteral("malformed JSON: %1").arg(error.errorString())});
        return;
    }
    if (!document.isArray()) {
        importer.addFinding({1, Finding::Error,
                             QStringLiteral("the JSON is no array of entries "
                                            "([{\"key\": ..., \"text\": ...}, ...])")});
        return;
    }
    const QJsonArray entries = document.array();
    const QList<qsizetype> lines = JsonElementLines::of(text);
    for (qsizetype i = 0; i < entries.size(); ++i)
        readEntry(entries.at(i), lines.value(i, 0), importer);
}

void JsonEntryReader::readEntry(const QJsonValue &value, qsizetype line, EntryImporter &importer)
{
    // toObject() of a value that is not an object gives an empty object, so key and text come out
    // undefined and the check below reports it.
    const QJsonValue key = value.toObject().value(QLatin1String("key"));
    const QJsonValue text = value.toObject().value(QLatin1String("text"));
    if (!value.isObject() || !key.isString() || !text.isString()) {
        importer.addFinding(
            {line, Finding::Error,
             QStringLiteral("the entry is no object with the strings \"key\" and \"text\"")});
        return;
    }
    importer.add(line, key.toString(), text.toString());
}

} // namespace glossmere
