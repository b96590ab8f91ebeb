#include "glyphlist.h"

#include <QCoreApplication>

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
        m_icons[i] = QIcon(QString::fromLatin1(glyphFiles[i]));
}

QIcon GlyphList::icon(int index) const
{
    return index >= 0 && index < GlyphCount ? m_icons[index] : QIcon();
}

QIcon GlyphList::programIcon()
{
    // Made once: QIcon decodes every size of a file as the file is added,
    // which takes longer than most of the window's making, and the
    // application and its main window set the same icon. The icon kept goes
    // with the application object, while its pixmaps can still be freed.
    static QIcon *shared = nullptr;
    if (!shared) {
        shared = new QIcon;
        for (int size : {16, 32, 64, 128, 256})
            shared->addFile(QStringLiteral(":/icons/app-icon-%1.png").arg(size));
        shared->addFile(QStringLiteral(":/icons/app-icon.png"));
        qAddPostRoutine([] {
            delete shared;
            shared = nullptr;
        });
    }
    return *shared;
}

} // namespace glossmere
