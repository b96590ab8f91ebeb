#include "systemcodepage.h"

#include <QByteArray>

namespace glossmere::SystemCodePage {

namespace {

struct Language
{
    const char *name;
    int page;
};

// The languages whose Windows system locale has an 8-bit page other than
// the Western one.
constexpr Language languages[] = {
    {"be", 1251}, {"bg", 1251}, {"kk", 1251}, {"ky", 1251}, {"mk", 1251}, {"mn", 1251},
    {"ru", 1251}, {"sr", 1251}, {"tg", 1251}, {"tt", 1251}, {"uk", 1251}, {"bs", 1250},
    {"cs", 1250}, {"hr", 1250}, {"hu", 1250}, {"pl", 1250}, {"ro", 1250}, {"sk", 1250},
    {"sl", 1250}, {"sq", 1250}, {"el", 1253}, {"az", 1254}, {"tr", 1254}, {"uz", 1254},
    {"he", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"et", 1257}, {"lt", 1257},
    {"lv", 1257}, {"vi", 1258}, {"th", 874},
};

} // namespace

int forLocale(QByteArrayView value)
{
    qsizetype end = 0;
    while (end < value.size() && value[end] != '_' && value[end] != '.' && value[end] != '@')
        ++end;
    const QByteArray language = value.first(end).toByteArray().toLower();
    // Serbian is written in Cyrillic unless the locale says Latin.
    if (language == "sr" && value.contains("@latin"))
        return 1250;
    for (const Language &known : languages) {
        if (language == known.name)
            return known.page;
    }
    return 1252;
}

} // namespace glossmere::SystemCodePage
