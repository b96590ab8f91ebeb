#include "jsonformat.h"

#include "codepage.h"
#include "displaytext.h"
#include "entryimporter.h"
#include "entrytable.h"
#include "text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <vector>

namespace glossmere {

namespace {

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A string of JSON text, between its quotes, as the characters it stands
// for. The text is one QJsonDocument took: its escapes are well formed.
QString decodedString(QByteArrayView raw)
{
    QString text;
    qsizetype plainFrom = 0;
    for (qsizetype at = 0; at < raw.size(); ++at) {
        if (raw[at] != '\\')
            continue;
        text += QString::fromUtf8(raw.sliced(plainFrom, at - plainFrom));
        const char escape = raw[++at];
        switch (escape) {
        case 'b':
            text += u'\b';
            break;
        case 'f':
            text += u'\f';
            break;
        case 'n':
            text += u'\n';
            break;
        case 'r':
            text += u'\r';
            break;
        case 't':
            text += u'\t';
            break;
        case 'u':
            // The halves of a surrogate pair come as two escapes, and join.
            text += QChar(char16_t(raw.sliced(at + 1, 4).toUShort(nullptr, 16)));
            at += 4;
            break;
        default: // '"', '\\', '/'
            text += QLatin1Char(escape);
            break;
        }
        plainFrom = at + 1;
    }
    return text + QString::fromUtf8(raw.sliced(plainFrom));
}

// What QJsonDocument keeps no trace of, from the text it took: the lines
// the elements of the top array start on, so that problems with an entry
// can name its line, and what strict JSON refuses but the parser lets
// through: a member name used twice in an object (the parser keeps the
// last value and drops the other without a word) and a raw control
// character in a string. The text must be an array at the top
// that QJsonDocument read; this only follows its strings and brackets.
struct JsonScan
{
    QList<qsizetype> elementLines;
    QList<Finding> findings;

    explicit JsonScan(QByteArrayView json)
    {
        struct Container
        {
            bool isObject;
            bool expectingName;
            QSet<QString> names;
        };
        std::vector<Container> open;
        qsizetype line = 1;
        bool awaitingElement = false; // inside the top array, before an element
        for (qsizetype at = 0; at < json.size(); ++at) {
            const char c = json[at];
            if (c == '\n')
                ++line;
            if (isJsonBlank(c))
                continue;
            if (c == ']' || c == '}') {
                open.pop_back();
                continue;
            }
            if (open.size() == 1 && awaitingElement && c != ',') {
                elementLines.append(line);
                awaitingElement = false;
            }
            if (c == '"') {
                const qsizetype begin = at + 1;
                at = stringEnd(json, begin, line);
                if (!open.empty() && open.back().isObject && open.back().expectingName) {
                    open.back().expectingName = false;
                    member(open.back().names, json.sliced(begin, at - begin), line);
                }
            } else if (c == '[' || c == '{') {
                open.push_back({c == '{', c == '{', {}});
                awaitingElement = open.size() == 1;
            } else if (c == ',') {
                if (open.back().isObject)
                    open.back().expectingName = true;
                else if (open.size() == 1)
                    awaitingElement = true;
            }
        }
    }

private:
    // The position of the quote that ends the string from begin; raw
    // control characters in it are findings, at their lines.
    qsizetype stringEnd(QByteArrayView json, qsizetype begin, qsizetype &line)
    {
        for (qsizetype at = begin;; ++at) {
            const auto c = static_cast<unsigned char>(json[at]);
            if (c == '"')
                return at;
            if (c == '\\') {
                ++at; // an escaped quote or backslash
            } else if (c < 0x20) {
                findings.append({line, Finding::Error,
                                 QStringLiteral("a raw control character (U+%1) in a string: "
                                                "JSON writes it as an escape, %2")
                                     .arg(QString::number(c, 16).toUpper().rightJustified(4, u'0'),
                                          escapeFor(char(c)))});
                if (c == '\n')
                    ++line;
            }
        }
    }

    static QString escapeFor(char control)
    {
        switch (control) {
        case '\b':
            return QStringLiteral("\\b");
        case '\t':
            return QStringLiteral("\\t");
        case '\n':
            return QStringLiteral("\\n");
        case '\f':
            return QStringLiteral("\\f");
        case '\r':
            return QStringLiteral("\\r");
        default:
            return QStringLiteral("\\u%1").arg(int(control), 4, 16, QLatin1Char('0'));
        }
    }

    void member(QSet<QString> &names, QByteArrayView raw, qsizetype line)
    {
        const QString name = decodedString(raw);
        if (names.contains(name)) {
            findings.append({line, Finding::Error,
                             QStringLiteral("the object names the member %1 twice")
                                 .arg(DisplayText::quoted(QStringView(name)))});
            return;
        }
        names.insert(name);
    }
};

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
    const JsonScan scan(text);
    if (!scan.findings.isEmpty()) {
        for (const Finding &finding : scan.findings)
            importer.addFinding(finding);
        return;
    }
    const QJsonArray entries = document.array();
    for (qsizetype i = 0; i < entries.size(); ++i)
        readEntry(entries.at(i), scan.elementLines.value(i, 0), importer);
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
        const QJsonObject entry{{QStringLiteral("key"), CodePage::decode(key)},
                                {QStringLiteral("text"), CodePage::decode(text)}};
        out += (first ? "  " : ",\n  ") + QJsonDocument(entry).toJson(QJsonDocument::Compact);
        first = false;
    });
    out += first ? "]\n" : "\n]\n";
    return out;
}

} // namespace glossmere
