#include "filechooser.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <windows.h>

#include <shobjidl.h>

#include <memory>

namespace glossmere {

namespace {

struct Release
{
    void operator()(IUnknown *object) const { object->Release(); }
};
template <class Interface> using ComPointer = std::unique_ptr<Interface, Release>;

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// COM for the dialog's thread, for as long as it lives: the window system
// has mostly made the GUI thread an apartment already, and then this only
// counts one more use of it.
class ComApartment
{
public:
    ComApartment()
        : m_initialized(SUCCEEDED(
              ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~ComApartment()
    {
        if (m_initialized)
            ::CoUninitialize();
    }
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialized;
};

// The dialog starts in the folder of the name last chosen, with that name.
void startWith(IFileDialog &dialog, const QString &lastChosen)
{
    if (lastChosen.isEmpty())
        return;
    const QFileInfo last(lastChosen);
    const QString folder = QDir::toNativeSeparators(last.absolutePath());
    IShellItem *item = nullptr;
    if (SUCCEEDED(::SHCreateItemFromParsingName(wide(folder), nullptr, IID_IShellItem,
                                                reinterpret_cast<void **>(&item)))) {
        const ComPointer<IShellItem> folderItem(item);
        dialog.SetFolder(folderItem.get());
    }
    dialog.SetFileName(wide(last.fileName()));
}

std::optional<QString> resultOf(IFileDialog &dialog)
{
    IShellItem *item = nullptr;
    if (FAILED(dialog.GetResult(&item)))
        return std::nullopt;
    const ComPointer<IShellItem> result(item);
    wchar_t *path = nullptr;
    if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return std::nullopt;
    const QString chosen = QString::fromWCharArray(path);
    ::CoTaskMemFree(path);
    // In Qt's form, with "/", as Qt's dialogs give paths.
    return QDir::fromNativeSeparators(chosen);
}

} // namespace

FileChooser::FileChooser(Purpose purpose, const QString &typeName, const QString &pattern)
    : m_purpose(purpose), m_typeName(typeName), m_pattern(pattern)
{
}

// The system's dialog, not Qt's: QFileDialog writes its history and view
// to the registry (HKEY_CURRENT_USER\Software\QtProject) when it is
// destroyed, and QSettings::setPath, which keeps it from doing so on other
// systems, does not reach the registry.
std::optional<QString> FileChooser::choose(QWidget *owner)
{
    const ComApartment apartment;
    IFileDialog *created = nullptr;
    if (FAILED(::CoCreateInstance(m_purpose == Save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog,
                                  nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                  reinterpret_cast<void **>(&created))))
        return std::nullopt;
    const ComPointer<IFileDialog> dialog(created);

    const COMDLG_FILTERSPEC filter = {wide(m_typeName), wide(m_pattern)};
    dialog->SetFileTypes(1, &filter);
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The named file need not exist, and a file is replaced without the
    // dialog's question: the program asks under the name it writes, with
    // ".fxt". A read-only file is the save's to refuse, saying why.
    options &= ~(FOS_FILEMUSTEXIST | FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN);
    // A path the program can open, and no trace in the recent files: the
    // program keeps no record of what it opened.
    options |= FOS_FORCEFILESYSTEM | FOS_DONTADDTORECENT;
    dialog->SetOptions(options);
    startWith(*dialog, m_lastChosen);

    const HWND window = owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
    if (FAILED(dialog->Show(window))) // cancelled, too
        return std::nullopt;
    const std::optional<QString> chosen = resultOf(*dialog);
    if (chosen)
        m_lastChosen = *chosen;
    return chosen;
}

} // namespace glossmere
