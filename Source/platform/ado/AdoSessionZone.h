#pragma once
#include <QByteArray>
#include <QTimeZone>
#include <QtGlobal>
#include <limits>
#include <optional>

// A session's time zone as the server names it (PostgreSQL's TimeZone setting: an IANA name,
// or a POSIX rule such as "<+09>-09" or "UTC+3", which is three hours west), to tell at which
// offset from UTC the session shows a wall-clock time. A wall clock the zone shows twice (the
// hour repeated when summer time ends) or never (the hour skipped when it starts) has no one
// offset, nor has any wall clock of a zone not known here.
class TAdoSessionZone {
public:
    explicit TAdoSessionZone(const QByteArray& name);

    bool IsKnown() const { return m_zone.isValid(); }
    // The offset (seconds east of UTC) of the one instant the zone shows as this wall clock.
    // Values of a column lie near each other mostly: the span around the last answer in which
    // the offset cannot change is kept, so most calls ask the zone nothing.
    std::optional<int> OffsetOf(int year, int month, int day, int hour, int minute, int second);

private:
    std::optional<int> Solve(qint64 wallSeconds);

    QTimeZone m_zone;
    // Wall clocks (as seconds since 1970 read as UTC) known to have the one offset m_offset.
    qint64 m_sureFrom = std::numeric_limits<qint64>::max();
    qint64 m_sureTo = std::numeric_limits<qint64>::min();
    int m_offset = 0;
};
