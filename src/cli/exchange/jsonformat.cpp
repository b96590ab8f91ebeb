#include "jsonformat.h"

#include "cp1252.h"
#include "entryimporter.h"
#include "entrytable.h"
#include "text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace glossmere {

namespace {

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The lines the elements of a JSON array start on, so that problems with
// an entry can name its line: QJsonDocument keeps no positions. The text
// must be JSON that QJsonDocument took, an array at the top; this only
// follows its strings and brackets.
QList<qsizetype> elementLines(QByteArrayView json)
{
    QList<qsizetype> lines;
    qsizetype line = 1;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool awaitingElement = false; // inside the top array, before an element
    for (char c : json) {
        if (c == '\n')
            ++line; // JSON strings hold no raw line breaks
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (isJsonBlank(c))
            continue;
        if (c == ']' || c == '}') {
            --depth;
            continue;
        }
        if (depth == 1 && awaitingElement && c != ',') {
            lines.append(line);
            awaitingElement = false;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            awaitingElement = ++depth == 1;
        else if (c == ',' && depth == 1)
            awaitingElement = true;
    }
    return lines;
}

} // namespace

void JsonFormat::read(const QByteArray &text, EntryImporter &importer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        importer.addFinding({Text::lineAt(text, error.offset), Finding::Error,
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
    const QList<qsizetype> lines = elementLines(text);
    for (qsizetype i = 0; i < entries.size(); ++i)
        readEntry(entries.at(i), lines.value(i, 0), importer);
}

void JsonFormat::readEntry(const QJsonValue &value, qsizetype line, EntryImporter &importer)
{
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

QByteArray JsonFormat::write(const EntryTable &table)
{
    QByteArray out = "[\n";
    bool first = true;
    table.forEachEntry([&](QByteArrayView key, QByteArrayView text) {
        const QJsonObject entry{{QStringLiteral("key"), Cp1252::decode(key)},
                                {QStringLiteral("text"), Cp1252::decode(text)}};
        out += (first ? "  " : ",\n  ") + QJsonDocument(entry).toJson(QJsonDocument::Compact);
        first = false;
    });
    out += first ? "]\n" : "\n]\n";
    return out;
}

} // namespace glossmere
