#include "platform/ado/AdoSessionZone.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// No zone's clock is further than this from UTC, so the instant a wall clock stands for lies
// within it of the wall clock read as UTC.
constexpr qint64 kReach = 26 * 3600;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 DaysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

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

TAdoSessionZone::TAdoSessionZone(const QByteArray& name) : m_zone(ZoneNamed(name.trimmed())) {}

std::optional<int> TAdoSessionZone::OffsetOf(int year, int month, int day, int hour, int minute, int second)
{
    if (!IsKnown())
        return std::nullopt;
    const qint64 wall = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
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
