#include "device/DispatchSeam.h"

#include <cmath>

namespace {
constexpr qint64 SecondsPerDay = 86400;
// 30 December 1899, day 0 of an automation date.
const QDate &OleEpoch()
{
    static const QDate Epoch(1899, 12, 30);
    return Epoch;
}

// ADate as whole seconds from the epoch on a straight line, to the nearest second (the fraction
// of a negative date runs forward from its midnight); nothing for a value no calendar holds.
std::optional<qint64> LinearSeconds(const TOleDate &ADate)
{
    // About ten thousand years either side is more than any register's date.
    if (!std::isfinite(ADate.Days) || std::abs(ADate.Days) > 3.0e6)
        return std::nullopt;
    const double Day = std::trunc(ADate.Days);
    const double Fraction = std::abs(ADate.Days - Day);
    // The calendar day is the whole part: -0.25 and 0.25 are both 30 December 1899, 06:00.
    return qint64(Day) * SecondsPerDay + std::llround(Fraction * SecondsPerDay);
}
} // namespace

TOleDate OleDateFrom(const QDate &ADate, const QTime &ATime)
{
    if (!ADate.isValid())
        return TOleDate{};
    const qint64 Day = OleEpoch().daysTo(ADate);
    const QTime Time = ATime.isValid() ? ATime : QTime(0, 0);
    const double Fraction = Time.msecsSinceStartOfDay() / (1000.0 * SecondsPerDay);
    // Before the epoch the fraction is added as a magnitude: -1.25 is 29 December 1899, 06:00.
    return TOleDate{Day < 0 ? double(Day) - Fraction : double(Day) + Fraction};
}

QDate OleDateDay(const TOleDate &ADate)
{
    const std::optional<qint64> Seconds = LinearSeconds(ADate);
    if (!Seconds)
        return QDate();
    return OleEpoch().addDays(qint64(std::floor(double(*Seconds) / SecondsPerDay)));
}

QTime OleDateTimeOfDay(const TOleDate &ADate)
{
    const std::optional<qint64> Seconds = LinearSeconds(ADate);
    if (!Seconds)
        return QTime();
    const qint64 OfDay = ((*Seconds % SecondsPerDay) + SecondsPerDay) % SecondsPerDay;
    return QTime(0, 0).addSecs(int(OfDay));
}
