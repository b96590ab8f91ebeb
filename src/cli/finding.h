#pragma once

#include <QString>

// A problem found in an input, at a line of it. An error keeps the input
// from being used (the editor cannot read the file whole, an entry cannot
// be imported); a warning tells what the editor does differently from what
// the file seems to say.
struct Finding
{
    enum Severity
    {
        Error,
        Warning
    };

    qsizetype line = 0; // from 1; 0 for the input as a whole
    Severity severity = Error;
    QString message;
};
