#pragma once

#include <QByteArrayView>
#include <QList>

namespace glossmere {

// The lines the elements of a JSON array start on, so that problems with
// an entry can name its line: QJsonDocument keeps no positions. The text
// must be JSON that QJsonDocument took, an array at the top; this only
// follows its strings and brackets.
class JsonElementLines
{
public:
    static QList<qsizetype> of(QByteArrayView json);
};

} // namespace glossmere
