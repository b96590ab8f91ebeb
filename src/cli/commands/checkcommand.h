#pragma once

#include <QStringList>

namespace glossmere {

class Report;

// fxt check FILE...: every problem of every file, and a summary line each.
class CheckCommand
{
public:
    static void run(const QStringList &arguments, Report &report);

private:
    static void checkFile(const QString &name, Report &report);
    static QString summary(const QString &input, qsizetype entries, qsizetype errors,
                           qsizetype warnings, qsizetype stopLine);
};

} // namespace glossmere
