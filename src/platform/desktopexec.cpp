#include "desktopexec.h"

QString DesktopExec::line(const QString &program, const QString &fieldCode)
{
    return escapedForKeyFile(quoted(program)) + QLatin1Char(' ') + fieldCode;
}

bool DesktopExec::isLaunchable(const QString &program)
{
    if (!program.startsWith(QLatin1Char('/')) || program.contains(QLatin1Char('%')))
        return false;
    for (const QChar c : program) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The quoting rule of the Exec key, and a literal percent sign as "%%".
QString DesktopExec::quoted(const QString &argument)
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

// Whether argument holds one of the characters the Exec key reserves, or is
// empty.
bool DesktopExec::needsQuotes(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return argument.isEmpty();
}

// The escapes of a string value in a key file.
QString DesktopExec::escapedForKeyFile(const QString &value)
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
