#pragma once

#include <QString>

namespace glossmere {

// A problem found in an input, at a line of it. An error keeps the input
// from being used (the editor cannot read the file whole, an entry cannot
// be imported); a warning tells what the editor does differently from what
// the file seems to say.
struct Finding
{
    enum Severity
    {
        Error,
        Warning
    };

    qsizetype line = 0; // from 1; 0 for the input as a whole
    Severity severity = Error;
    QString message;

    // The errors every reader reports alike: a key used before (quotedKey
    // as DisplayText quotes it), and the NUL byte that ends the text.
    static Finding duplicateKey(qsizetype line, const QString &quotedKey, qsizetype firstLine)
    {
        return {line, Error,
                QStringLiteral("the key %1 is already used on line %2 (keys are unique ignoring case)")
                    .arg(quotedKey, QString::number(firstLine))};
    }
    static Finding nulByte(qsizetype line)
    {
        return {line, Error, QStringLiteral("a NUL byte: the editor reads nothing after it")};
    }
};

} // namespace glossmere
