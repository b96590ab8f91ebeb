#include "filetyperegistration.h"

#if defined(Q_OS_WIN)
#include "windowsregistration.h"
#elif defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "xdgregistration.h"
#endif

namespace glossmere::FileTypeRegistration {

bool registerFileType([[maybe_unused]] const QString &extension,
                      [[maybe_unused]] const QString &typeName,
                      [[maybe_unused]] const QString &description,
                      [[maybe_unused]] const QString &programPath,
                      [[maybe_unused]] const QString &placeholder, [[maybe_unused]] int iconIndex,
                      [[maybe_unused]] const QString &verb) noexcept
{
    try {
#if defined(Q_OS_WIN)
        const auto wide = [](const QString &text) { return text.toStdWString(); };
        return WindowsRegistration::registerFileType(wide(extension), wide(typeName),
                                                     wide(description), wide(programPath),
                                                     wide(placeholder), iconIndex, wide(verb));
#elif defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        // A desktop entry opens a file by its one Exec line, with the file as
        // %f: the Windows verb and placeholder have no counterpart there.
        return XdgRegistration::registerFileType(extension, typeName, description, programPath,
                                                 iconIndex);
#else
        return false; // no registration of file types here yet
#endif
    } catch (...) {
        return false;
    }
}

} // namespace glossmere::FileTypeRegistration
