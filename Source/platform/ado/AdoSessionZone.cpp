#include "platform/ado/AdoSessionZone.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// No zone's clock is further than this from UTC, so the instant a wall clock stands for lies
// within it of the wall clock read as UTC.
constexpr qint64 kReach = 26 * 3600;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (the year 0 is 1 BC).
constexpr qint64 DaysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Four hundred Gregorian years: a whole number of weeks, after which every date falls on the
// same weekday again, so a rule of the kind "second Sunday in March" repeats exactly.
constexpr qint64 kCycle = qint64(146097) * 86400;
// The wall clocks Qt's zone is asked about, from 1800 to 2599: Qt 6.4 never returns when asked
// about year 1 under a rule, and gives no transitions past 9999. Every zone of the tz database
// records its first change after 1800 and its last before 2200 (Casablanca's, the furthest
// ahead, in 2087), keeping its closing rule after that: from 2200 on, each year's offsets are
// those of the year 400 years before.
constexpr qint64 kFirstAsked = DaysFromCivil(1800, 1, 1) * 86400;
constexpr qint64 kLastAsked = DaysFromCivil(2600, 1, 1) * 86400;

QDateTime Instant(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Qt reads "UTC+3" as three hours east; in a POSIX rule, as PostgreSQL keeps it, it is west.
QTimeZone ZoneNamed(const QByteArray& name)
{
    static const QRegularExpression posixOffset(
        QStringLiteral("^(?:UTC|GMT)([+-])(\\d{1,2})(?::(\\d{2}))?(?::(\\d{2}))?$"));
    const QRegularExpressionMatch match = posixOffset.match(QString::fromLatin1(name));
    if (match.hasMatch()) {
        const int west = match.captured(2).toInt() * 3600 + match.captured(3).toInt() * 60 + match.captured(4).toInt();
        return QTimeZone(match.captured(1) == u'+' ? -west : west);
    }
    return QTimeZone(name);
}

} // namespace

TAdoSessionZone::TAdoSessionZone(const QByteArray& name) : m_zone(ZoneNamed(name.trimmed()))
{
    // A zone that records no change before the wall clocks asked about kept one offset before
    // them (its city's local mean time); one that changes there is a rule, changing every year.
    if (IsKnown() && !m_zone.previousTransition(Instant(kFirstAsked + kReach)).atUtc.isValid())
        m_earliestOffset = m_zone.offsetFromUtc(Instant(kFirstAsked));
}

std::optional<int> TAdoSessionZone::OffsetOf(int year, int month, int day, int hour, int minute, int second)
{
    if (!IsKnown())
        return std::nullopt;
    qint64 wall = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // Outside the wall clocks asked about, the same wall clock a whole number of 400-year cycles
    // nearer has the same offset: before them under a rule, which repeats as far back as one
    // goes, and after them under any zone's closing rule.
    if (wall < kFirstAsked) {
        if (m_earliestOffset)
            return m_earliestOffset;
        wall += ((kFirstAsked - 1 - wall) / kCycle + 1) * kCycle;
    } else if (wall >= kLastAsked) {
        wall -= ((wall - kLastAsked) / kCycle + 1) * kCycle;
    }
    const auto after = std::upper_bound(m_sure.begin(), m_sure.end(), wall,
                                        [](qint64 value, const TSureSpan& span) { return value < span.From; });
    if (after != m_sure.begin() && wall < std::prev(after)->To)
        return std::prev(after)->Offset;
    return Solve(wall);
}

std::optional<int> TAdoSessionZone::Solve(qint64 wall)
{
    // The offsets in force around the wall clock, each from where it starts: an instant t the
    // zone shows as the wall clock has t + offset(t) = wall.
    struct TSpan {
        qint64 From;
        int Offset;
    };
    std::vector<TSpan> spans{{wall - kReach, m_zone.offsetFromUtc(Instant(wall - kReach))}};
    for (const QTimeZone::OffsetData& change : m_zone.transitions(Instant(wall - kReach), Instant(wall + kReach)))
        spans.push_back({change.atUtc.toSecsSinceEpoch(), change.offsetFromUtc});
    int found = 0;
    int offset = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        const qint64 instant = wall - spans[i].Offset;
        const qint64 to = i + 1 < spans.size() ? spans[i + 1].From : wall + kReach + 1;
        if (instant >= spans[i].From && instant < to && (found == 0 || spans[i].Offset != offset)) {
            ++found;
            offset = spans[i].Offset;
        }
    }
    if (found != 1)
        return std::nullopt;
    if (spans.size() == 1) {
        // No change of offset near: every wall clock until one near the zone's next change (and
        // from one near its previous) has this offset alone.
        const QTimeZone::OffsetData before = m_zone.previousTransition(Instant(wall - kReach));
        const QTimeZone::OffsetData after = m_zone.nextTransition(Instant(wall + kReach));
        const TSureSpan sure{before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() + kReach
                                                    : std::numeric_limits<qint64>::min(),
                             after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() - kReach
                                                   : std::numeric_limits<qint64>::max(),
                             offset};
        m_sure.insert(std::upper_bound(m_sure.begin(), m_sure.end(), sure.From,
                                       [](qint64 value, const TSureSpan& span) { return value < span.From; }),
                      sure);
    }
    return offset;
}
