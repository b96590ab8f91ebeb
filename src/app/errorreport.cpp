#include "errorreport.h"

#include "documenterror.h"
#include "userdialogs.h"

#include <new>

namespace glossmere {

bool ErrorReport::run(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const DocumentError &error) {
        // What the system said, where the message has no room for it, as a
        // sentence of its own: "Stream write error. No space left on device."
        report(error.reason().isEmpty()
                   ? error.message()
                   : textFor(error.message()) + QLatin1Char(' ') + error.reason());
    } catch (const std::bad_alloc &) {
        report(QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void ErrorReport::report(const QString &message)
{
    m_dialogs.showError(textFor(message));
}

QString ErrorReport::textFor(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace glossmere
