#include "glyphlist.h"

namespace glossmere {

namespace {

constexpr const char *glyphFiles[GlyphList::GlyphCount] = {
    ":/icons/glyph0-new.png",    ":/icons/glyph1-open.png",   ":/icons/glyph2-save.png",
    ":/icons/glyph3-add.png",    ":/icons/glyph4-delete.png", ":/icons/glyph5-about.png",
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
    QIcon icon;
    for (int size : {16, 32, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app-icon-%1.png").arg(size));
    icon.addFile(QStringLiteral(":/icons/app-icon.png"));
    return icon;
}

} // namespace glossmere
