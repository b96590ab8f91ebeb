/*
 * Lists, for a JSON text, the line on which each element of its top-level array starts. It does
 * this in a single pass that tracks nesting depth and string state without parsing values.
 */
#include "jsonelementlines.h"

namespace glossmere {

namespace {

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

QList<qsizetype> JsonElementLines::of(QByteArrayView json)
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

} // namespace glossmere
