/*
 * Turns keys and texts into their displayed form: quoted() decodes bytes by the code page, then
 * passes each character through appendEscaped between double quotes, and escaped() does the same
 * byte by byte without quotes.
 */
#include "displaytext.h"

#include "codepage.h"

namespace glossmere {

void DisplayText::appendEscaped(QString &out, QChar c)
{
    const char16_t code = c.unicode();
    switch (code) {
    case u'"':
        out += QLatin1String("\\\"");
        return;
    case u'\\':
        out += QLatin1String("\\\\");
        return;
    case u'\t':
        out += QLatin1String("\\t");
        return;
    case u'\r':
        out += QLatin1String("\\r");
        return;
    case u'\n':
        out += QLatin1String("\\n");
        return;
    default:
        break;
    }
    // C0 and C1 controls, and DEL.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0))
        out += QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'));
    else
        out += c;
}

QString DisplayText::quoted(QByteArrayView bytes)
{
    return quoted(CodePage::decode(bytes));
}

QString DisplayText::quoted(QStringView text)
{
    QString out;
    // Two more for the quotes; escapes can still make the string grow past this.
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text)
        appendEscaped(out, c);
    out += u'"';
    return out;
}

QString DisplayText::escaped(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes)
        appendEscaped(out, CodePage::decodeByte(static_cast<unsigned char>(c)));
    return out;
}

QString DisplayText::counted(qsizetype n, const char *one, const char *many)
{
    // Only exactly one takes the singular, so 0 gives "0 entries".
    return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
}

} // namespace glossmere
