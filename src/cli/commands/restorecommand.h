#pragma once

#include <QStringList>

namespace glossmere {

class Report;

// fxt restore FILE...: puts back the content each file had before a save of
// it was interrupted, from the copy that save kept.
class RestoreCommand
{
public:
    static void run(const QStringList &arguments, Report &report);

private:
    static void restoreFile(const QString &name, Report &report);
};

} // namespace glossmere
