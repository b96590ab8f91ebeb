#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <vector>

class QTextStream;

namespace glossmere {

// Wall-clock time since construction.
class Stopwatch
{
public:
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The smallest, middle and largest of a figure's runs.
struct Stats
{
    double min = 0;
    double median = 0;
    double max = 0;
    int runs = 0;

    static Stats of(std::vector<double> values);
    static Stats single(double value) { return {value, value, value, 1}; }
    Stats scaled(double factor) const;
};

// One measured figure of one file size.
struct Figure
{
    QString id; // names the figure across sizes
    QString label;
    QString unit; // of stats: "ms", "µs/op" or "MB"
    Stats stats;
    // The median as a multiple of the figure it is compared with (the
    // baseline, the file's size); 0 when it has none.
    double multiple = 0;
    // The highest multiple allowed; 0 when the figure has no goal.
    double goal = 0;
    bool informational = false; // a breakdown of another figure
    bool reference = false;     // what others are compared with: no goal of its own
    // Of an operation figure: the slowest single operation of a run, in the
    // unit of stats; 0 when not measured.
    double slowest = 0;
};

struct SizeResult
{
    qsizetype entries = 0;
    qint64 fileBytes = 0;
    QList<Figure> figures;
};

// Prints the figures of every size, with the goals and whether each is met.
// Goals on multiples apply at every size; the scaling goal compares every
// figure of the largest size with that of the next smaller one.
class BenchReport
{
public:
    // How much more a figure may grow than the entries do between the two
    // largest sizes: 5.5x from 1M to 5M entries.
    static constexpr double scalingSlack = 1.1;
    static double scalingGoal(const SizeResult &small, const SizeResult &large);

    explicit BenchReport(QTextStream &out) : m_out(out) {}

    // Returns the number of goals missed.
    int print(const QList<SizeResult> &results);

private:
    void printSize(const SizeResult &result);
    void printFigure(const Figure &figure);
    void printSlowest(const Figure &figure);
    void printScaling(const SizeResult &small, const SizeResult &large);
    void printScalingRow(const Figure &small, const Figure &large, double goal);
    QString verdict(bool met);

    QTextStream &m_out;
    int m_met = 0;
    int m_missed = 0;
};

} // namespace glossmere
