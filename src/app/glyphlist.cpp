#include "glyphlist.h"

#include <QCoreApplication>
#include <QPixmap>

namespace glossmere {

namespace {

constexpr const char *glyphFiles[GlyphList::GlyphCount] = {
    ":/icons/glyph0-new.png", ":/icons/glyph1-open.png",   ":/icons/glyph2-save.png",
    ":/icons/glyph3-add.png", ":/icons/glyph4-delete.png", ":/icons/glyph5-about.png",
};

} // namespace

GlyphList::GlyphList()
{
    for (int i = 0; i < GlyphCount; ++i)
        m_icons[i] = QIcon(LazyIconEngine::pngPicture(QString::fromLatin1(glyphFiles[i])));
}

QIcon GlyphList::icon(int index) const
{
    return index >= 0 && index < GlyphCount ? m_icons[index] : QIcon();
}

QList<LazyIconEngine::File> GlyphList::programIconFiles()
{
    QList<LazyIconEngine::File> files;
    for (int size : {16, 32, 64, 128, 256})
        files.append({size, QStringLiteral(":/icons/app-icon-%1.png").arg(size)});
    files.append({48, QStringLiteral(":/icons/app-icon.png")});
    return files;
}

QIcon GlyphList::programIcon()
{
    // Made once, as the application and its main window set the same icon;
    // each size is read when the system first asks for it. The icon kept
    // goes with the application object.
    static QIcon *shared = nullptr;
    if (!shared) {
        shared = new QIcon(new LazyIconEngine(programIconFiles()));
        qAddPostRoutine([] {
            delete shared;
            shared = nullptr;
        });
    }
    return *shared;
}

} // namespace glossmere
