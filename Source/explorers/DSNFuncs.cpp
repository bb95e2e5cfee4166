/*
 * Lists ODBC data sources from the user scope, the system scope or both, optionally narrowed to a
 * driver, and returns them as one sorted list.
 */
#include "explorers/DSNFuncs.h"

#include "Common/VgError.h"

#include <QCollator>
#include <algorithm>

namespace {

// The entries of one file; a file that cannot be read lists nothing, like a missing one.
QList<TOdbcDataSource> EntriesOf(TOdbcDsnScope scope, const QString& driverFilter)
{
    QList<TOdbcDataSource> entries;
    QList<TOdbcDataSource> sources;
    try {
        // Only EVgError is caught here; a scope that fails contributes nothing, and the other
        // scope is still read.
        sources = OdbcDataSources(scope);
    } catch (const EVgError&) {
        return entries;
    }
    for (const TOdbcDataSource& source : sources) {
        // Case-sensitive substring match on the driver text; an empty filter keeps every entry.
        if (!driverFilter.isEmpty() && !source.Driver.contains(driverFilter, Qt::CaseSensitive))
            continue;
        entries << source;
    }
    return entries;
}

} // namespace

QList<TOdbcDataSource> GetDSNList(quint8 roots, const QString& driverFilter)
{
    QList<TOdbcDataSource> entries;
    if (roots & kDsnUserRoot)
        entries << EntriesOf(TOdbcDsnScope::User, driverFilter);
    if (roots & kDsnSystemRoot)
        entries << EntriesOf(TOdbcDsnScope::System, driverFilter);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorts by name, then by driver, using locale-aware, case-insensitive comparison; stable_sort
    // keeps user entries ahead of system ones when both compare equal.
    std::stable_sort(entries.begin(), entries.end(), [&](const TOdbcDataSource& a, const TOdbcDataSource& b) {
        const int byName = collator.compare(a.Name, b.Name);
        return byName != 0 ? byName < 0 : collator.compare(a.Driver, b.Driver) < 0;
    });
    return entries;
}
