#include "desktopexec.h"

namespace glossmere::DesktopExec {

namespace {

// Whether argument holds one of the characters the Exec key reserves, or is
// empty.
bool needsQuotes(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return argument.isEmpty();
}

// The quoting rule of the Exec key, and a literal percent sign as "%%".
QString quoted(const QString &argument)
{
    const bool quote = needsQuotes(argument);
    QString result = quote ? QStringLiteral("\"") : QString();
    for (const QChar c : argument) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                      c == QLatin1Char('\\')))
            result += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            result += QLatin1Char('%');
        result += c;
    }
    return quote ? result + QLatin1Char('"') : result;
}

// The escapes of a string value in a key file.
QString escapedForKeyFile(const QString &value)
{
    QString result;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\t':
            result += QLatin1String("\\t");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        default:
            result += c;
        }
    }
    return result;
}

} // namespace

QString line(const QString &program, const QString &fieldCode)
{
    return escapedForKeyFile(quoted(program)) + QLatin1Char(' ') + fieldCode;
}

bool isLaunchable(const QString &program)
{
    if (!program.startsWith(QLatin1Char('/')) || program.contains(QLatin1Char('%')))
        return false;
    for (const QChar c : program) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace glossmere::DesktopExec
