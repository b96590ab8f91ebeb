#pragma once

#include <QByteArray>
#include <QString>

namespace glossmere {

// An input named on the command line: a file, or standard input for "-".
class InputFile
{
public:
    static bool isStandardInput(const QString &name) { return name == QLatin1String("-"); }
    // The name messages give it: "<stdin>" for standard input.
    static QString displayName(const QString &name);
    // The whole content; raises DocumentError when it cannot be read whole,
    // or when name is no file name a path can hold (CommandArguments).
    static QByteArray read(const QString &name);

private:
    static QByteArray readStandardInput();
};

} // namespace glossmere
