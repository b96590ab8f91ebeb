/*
 * Defines the --format option that is shared by commands. It picks the entry format from that
 * option or, when the option is absent, from the file's extension.
 */
#include "entryformat.h"

#include "commandparser.h"

#include <QFileInfo>

namespace glossmere {

namespace {

const QString optionName = QStringLiteral("format");

} // namespace

QCommandLineOption EntryFormat::option()
{
    return {{QStringLiteral("f"), optionName},
            QStringLiteral("The format: csv (RFC 4180, with a header row \"key,text\"), tsv "
                           "(tab-separated, header row \"key<TAB>text\") or json (an array of "
                           "objects with \"key\" and \"text\")."),
            QStringLiteral("format")};
}

EntryFormat::Kind EntryFormat::chosen(const CommandParser &parser, const QString &path)
{
    // The name is compared without regard to case, so --format JSON works; the error message still
    // quotes the value as it was typed.
    QString name = parser.value(optionName).toLower();
    if (!parser.isSet(optionName)) {
        // Any other suffix, or none at all, falls back to CSV; for example, data.TSV gives tsv.
        const QString suffix = QFileInfo(path).suffix().toLower();
        name = suffix == QLatin1String("tsv") || suffix == QLatin1String("json")
                   ? suffix
                   : QStringLiteral("csv");
    }
    if (name == QLatin1String("csv"))
        return Csv;
    if (name == QLatin1String("tsv"))
        return Tsv;
    if (name == QLatin1String("json"))
        return Json;
    // fail raises a UsageError, so nothing needs to be returned after it.
    parser.fail(
        QStringLiteral("Unknown format \"%1\": csv, tsv or json.").arg(parser.value(optionName)));
}

} // namespace glossmere
