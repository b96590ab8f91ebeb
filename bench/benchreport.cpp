/*
 * Prints benchmark results as fixed-width text tables. Each size gets a table of every figure's
 * min, median and max, with its multiple and goal verdict. A scaling table then compares medians
 * between the last two sizes. print resets the PASS/MISS counters, verdict bumps one of them for
 * each goal judged, and print returns the number of misses.
 */
#include "benchreport.h"

#include <QLocale>
#include <QTextStream>

#include <algorithm>

namespace glossmere {

namespace {

constexpr int labelWidth = 46;
constexpr int numberWidth = 11;

QString number(double value)
{
    // Precision shrinks as the value grows, e.g. 123.456 gives "123.5", 12.3456 gives "12.35" and
    // 1.23456 gives "1.235"; padding to numberWidth keeps columns aligned.
    const int decimals = value >= 100 ? 1 : value >= 10 ? 2 : 3;
    return QString::number(value, 'f', decimals).rightJustified(numberWidth);
}

QString multiple(double value)
{
    // Nine characters wide, the same width as the blank column printFigure writes when there is no
    // multiple.
    return (QString::number(value, 'f', 2) + u'x').rightJustified(9);
}

QString goalText(double goal)
{
    return (QStringLiteral("<= ") + QString::number(goal) + u'x').leftJustified(9);
}

QString count(qsizetype value)
{
    // An English locale groups thousands with commas, e.g. 1000000 becomes "1,000,000".
    QLocale locale(QLocale::English);
    return locale.toString(static_cast<qlonglong>(value));
}

// Returns the first figure with a matching id, or null. The pointer points into result.figures and
// is valid only while result lives.
const Figure *findFigure(const SizeResult &result, const QString &id)
{
    for (const Figure &figure : result.figures) {
        if (figure.id == id)
            return &figure;
    }
    return nullptr;
}

} // namespace

Stats Stats::of(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An odd count takes the middle element (1,5,9 gives 5); an even count averages the two middle
    // ones (1,2,3,4 gives 2.5).
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back(), static_cast<int>(n)};
}

Stats Stats::scaled(double factor) const
{
    return {min * factor, median * factor, max * factor, runs};
}

int BenchReport::print(const QList<SizeResult> &results)
{
    m_met = m_missed = 0;
    for (const SizeResult &result : results)
        printSize(result);
    // Scaling compares only the second-to-last result, as the small one, against the last.
    if (results.size() >= 2)
        printScaling(results[results.size() - 2], results.back());
    m_out << "\nGoals: " << m_met << " PASS, " << m_missed << " MISS"
          << " (\"ref\": a reference figure, judged by no goal)\n";
    m_out.flush();
    return m_missed;
}

void BenchReport::printSize(const SizeResult &result)
{
    m_out << "\n== " << count(result.entries) << " entries, file "
          << QString::number(result.fileBytes / 1e6, 'f', 2) << " MB ==\n";
    m_out << QStringLiteral("figure").leftJustified(labelWidth)
          << QStringLiteral("min").rightJustified(numberWidth)
          << QStringLiteral("median").rightJustified(numberWidth)
          << QStringLiteral("max").rightJustified(numberWidth)
          << "  unit      multiple  goal     result\n";
    for (const Figure &figure : result.figures)
        printFigure(figure);
}

void BenchReport::printFigure(const Figure &figure)
{
    // Informational figures are indented two spaces to set them apart.
    const QString label = figure.informational ? QStringLiteral("  ") + figure.label : figure.label;
    m_out << label.leftJustified(labelWidth) << number(figure.stats.min)
          << number(figure.stats.median) << number(figure.stats.max) << "  "
          << figure.unit.leftJustified(6);
    if (figure.multiple > 0)
        m_out << multiple(figure.multiple);
    else
        m_out << QString(9, u' ');
    // Only a positive goal is judged, so only these rows count toward PASS/MISS.
    if (figure.goal > 0)
        m_out << "  " << goalText(figure.goal) << verdict(figure.multiple <= figure.goal);
    m_out << '\n';
    if (figure.slowest > 0)
        printSlowest(figure);
}

void BenchReport::printSlowest(const Figure &figure)
{
    m_out << QStringLiteral("  slowest single one, in a clocked run").leftJustified(labelWidth)
          << QString(numberWidth, u' ') << number(figure.slowest) << QString(numberWidth, u' ')
          << "  " << figure.unit << '\n';
}

double BenchReport::scalingGoal(const SizeResult &small, const SizeResult &large)
{
    // The allowed ratio grows with the entry ratio, e.g. 10,000 and 100,000 entries allow
    // scalingSlack times 10.
    return scalingSlack * static_cast<double>(large.entries) / static_cast<double>(small.entries);
}

void BenchReport::printScaling(const SizeResult &small, const SizeResult &large)
{
    m_out << "\n== Scaling: medians at " << count(large.entries) << " / at " << count(small.entries)
          << " entries ==\n";
    m_out << QStringLiteral("figure").leftJustified(labelWidth)
          << count(small.entries).rightJustified(numberWidth)
          << count(large.entries).rightJustified(numberWidth)
          << "  unit      ratio     goal     result\n";
    for (const Figure &figure : large.figures) {
        if (const Figure *before = findFigure(small, figure.id))
            printScalingRow(*before, figure, scalingGoal(small, large));
    }
}

void BenchReport::printScalingRow(const Figure &small, const Figure &large, double goal)
{
    const QString label = large.informational ? QStringLiteral("  ") + large.label : large.label;
    m_out << label.leftJustified(labelWidth) << number(small.stats.median)
          << number(large.stats.median) << "  " << large.unit.leftJustified(6);
    // Guards the division below; a zero median prints n/a and no verdict.
    if (small.stats.median <= 0) {
        m_out << "      n/a\n";
        return;
    }
    const double ratio = large.stats.median / small.stats.median;
    m_out << multiple(ratio);
    // Reference figures show their goal but are marked "ref" and not counted; informational
    // figures show no goal at all.
    if (large.reference)
        m_out << "  " << goalText(goal) << "ref";
    else if (!large.informational)
        m_out << "  " << goalText(goal) << verdict(ratio <= goal);
    m_out << '\n';
}

QString BenchReport::verdict(bool met)
{
    // Each call counts a result, so it must be called exactly once per judged goal.
    ++(met ? m_met : m_missed);
    return met ? QStringLiteral("PASS") : QStringLiteral("MISS");
}

} // namespace glossmere
