#pragma once

#include "lazyiconengine.h"

#include <QIcon>

#include <array>

namespace glossmere {

// The six 16 x 16 glyphs of the toolbar and the menu, by index.
class GlyphList
{
public:
    enum Glyph
    {
        NewGlyph = 0,
        OpenGlyph,
        SaveGlyph,
        AddGlyph,
        DeleteGlyph,
        AboutGlyph,
        GlyphCount
    };

    GlyphList();
    QIcon icon(int index) const;

    // The program's icon in all its sizes; the same icon at every call.
    static QIcon programIcon();
    // Its files, with their sizes.
    static QList<LazyIconEngine::File> programIconFiles();

private:
    std::array<QIcon, GlyphCount> m_icons;
};

} // namespace glossmere
