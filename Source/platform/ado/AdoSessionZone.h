#pragma once
#include <QByteArray>
#include <QTimeZone>
#include <QtGlobal>
#include <optional>
#include <vector>

// A session's time zone as the server names it (PostgreSQL's TimeZone setting: an IANA name,
// or a POSIX rule such as "<+09>-09", "UTC+3", which is three hours west, or
// "EST5EDT,M3.2.0,M11.1.0"), to tell at which offset from UTC the session shows a wall-clock
// time. A wall clock the zone shows twice (the hour repeated when summer time ends) or never
// (the hour skipped when it starts) has no one offset, nor has any wall clock of a zone not
// known here.
//
// As PostgreSQL does, every year has its offset: before a zone's first recorded change, the
// offset it had then (its city's local mean time, "+05:53:28" in Kolkata); after its last one,
// its closing rule; a zone given as a rule applies it in every year, before the common era too.
class TAdoSessionZone {
public:
    explicit TAdoSessionZone(const QByteArray& name);

    bool IsKnown() const { return m_zone.isValid(); }
    // The offset (seconds east of UTC) of the one instant the zone shows as this wall clock, a
    // date of the proleptic Gregorian calendar (the year 0 is 1 BC, -43 is 44 BC).
    // A zone changes its offset twice a year at most, mostly: the spans of wall clocks between
    // its changes, where the offset cannot be anything else, are kept as they are found, so
    // that a column of a million values asks the zone a few hundred times.
    std::optional<int> OffsetOf(int year, int month, int day, int hour, int minute, int second);

private:
    std::optional<int> Solve(qint64 wallSeconds);

    QTimeZone m_zone;
    // The offset of every wall clock before those Qt is asked about, where the zone records no
    // change there; none for a zone given as a rule.
    std::optional<int> m_earliestOffset;
    // Wall clocks (as seconds since 1970 read as UTC) from From to before To have Offset alone;
    // ordered by From, not overlapping.
    struct TSureSpan {
        qint64 From;
        qint64 To;
        int Offset;
    };
    std::vector<TSureSpan> m_sure;
};
