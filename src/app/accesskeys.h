#pragma once

#include <QStringList>

namespace glossmere {

// Access letters of the items of one menu.
class AccessKeys
{
public:
    // The captions with unique access letters: an item whose "&" letter an
    // earlier item already uses gets the first still-free letter or digit
    // of its caption instead (case ignored). Captions without "&" and
    // separators (empty captions) are left alone.
    static QStringList makeUnique(const QStringList &captions);
};

} // namespace glossmere
