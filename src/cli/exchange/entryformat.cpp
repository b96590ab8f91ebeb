/*
 * Holds the table of entry formats and the --format option built from it. option() puts each row's
 * name and description into the help text. chosen() returns the row the option names. When the
 * option is not given, it returns the row whose extension matches the path's suffix, or else the
 * first row. The json row has no load and no problem, so its import is always read entry by entry.
 */
#include "entryformat.h"

#include "commandparser.h"
#include "csvformat.h"
#include "jsonformat.h"
#include "tsvformat.h"

#include <QFileInfo>
#include <QStringList>

namespace glossmere {

// Row order counts: csv comes first, so it is taken when neither the option nor the extension
// picks a format.
const EntryFormat EntryFormat::formats[] = {
    {"csv", "csv", "RFC 4180, with a header row \"key,text\"", &CsvFormat::read, &CsvFormat::load,
     &CsvFormat::write, &CsvFormat::problem},
    {"tsv", "tsv", "tab-separated, header row \"key<TAB>text\"", &TsvFormat::read, &TsvFormat::load,
     &TsvFormat::write, &TsvFormat::problem},
    {"json", "json", "an array of objects with \"key\" and \"text\"", &JsonFormat::read, nullptr,
     &JsonFormat::write, nullptr},
};

namespace {

const QString optionName = QStringLiteral("format");

// "a, b or c".
QString listed(const QStringList &items)
{
    // One item comes back as it is; an empty list gives an empty string.
    if (items.size() < 2)
        return items.value(0);
    // {"csv", "tsv", "json"} gives "csv, tsv or json".
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           items.last();
}

} // namespace

QCommandLineOption EntryFormat::option()
{
    QStringList choices;
    for (const EntryFormat &format : formats)
        choices.append(QStringLiteral("%1 (%2)").arg(QLatin1String(format.name),
                                                     QLatin1String(format.description)));
    return {{QStringLiteral("f"), optionName},
            QStringLiteral("The format: %1.").arg(listed(choices)),
            QStringLiteral("format")};
}

const EntryFormat &EntryFormat::chosen(const CommandParser &parser, const QString &path)
{
    if (!parser.isSet(optionName)) {
        // The suffix is lowercased, so "DATA.CSV" matches "csv". A path with no suffix, such as
        // the default empty one, falls through to formats[0].
        const QString suffix = QFileInfo(path).suffix().toLower();
        for (const EntryFormat &format : formats) {
            if (suffix == QLatin1String(format.extension))
                return format;
        }
        return formats[0];
    }
    // The name is matched lowercased, but the error quotes the value as it was typed.
    const QString name = parser.value(optionName).toLower();
    QStringList names;
    for (const EntryFormat &format : formats) {
        if (name == QLatin1String(format.name))
            return format;
        // The names are gathered only for the error, which lists every known format.
        names.append(QLatin1String(format.name));
    }
    parser.fail(
        QStringLiteral("Unknown format \"%1\": %2.").arg(parser.value(optionName), listed(names)));
}

} // namespace glossmere
