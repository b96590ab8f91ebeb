#pragma once

#include <QString>

namespace glossmere {

// What loading one file costs in memory, measured in a process of its own
// so that nothing the benchmark did before (freed buffers kept by the
// allocator, other tables) is counted. The process reads a one-line
// document first, so that what the first of any document takes (the code
// page's tables, the pages of the reader's code) is not counted either.
struct MemoryFigures
{
    bool valid = false;
    QString error;
    qint64 residentBefore = 0; // bytes, before the file is read
    qint64 residentAfter = 0;  // bytes, with the table loaded
    qint64 peakResident = 0;   // bytes, the process's high-water mark
    qint64 tableBytes = 0;     // EntryTable::memoryUsage()
    qint64 entries = 0;

    qint64 growth() const { return residentAfter - residentBefore; }
    qint64 peakGrowth() const { return peakResident - residentBefore; }
};

class MemoryProbe
{
public:
    // The option that makes the benchmark the probe's child process.
    static constexpr const char *childOption = "memory-probe";

    // Starts program as a child that loads path and reports its figures.
    static MemoryFigures measureInChild(const QString &program, const QString &path);
    // The child's side: loads path, prints the figures on one line and
    // returns the exit code.
    static int runChild(const QString &path);

    // Resident set size of this process in bytes (/proc/self/statm), or -1.
    static qint64 residentBytes();
    // Its high-water mark in bytes (VmHWM of /proc/self/status), or -1.
    static qint64 peakResidentBytes();
};

} // namespace glossmere
