#include "explorers/DSNFuncs.h"

#include "Common/VgError.h"
#include "platform/odbcinst/OdbcDataSources.h"

#include <QCollator>
#include <algorithm>

namespace {

// The entries of one file; a file that cannot be read lists nothing, like a missing one.
QStringList EntriesOf(TOdbcDsnScope scope, const QString& driverFilter)
{
    QStringList entries;
    QList<TOdbcDataSource> sources;
    try {
        sources = OdbcDataSources(scope);
    } catch (const EVgError&) {
        return entries;
    }
    for (const TOdbcDataSource& source : sources) {
        if (!driverFilter.isEmpty() && !source.Driver.contains(driverFilter, Qt::CaseSensitive))
            continue;
        entries << source.Name + u';' + source.Driver;
    }
    return entries;
}

} // namespace

QStringList GetDSNList(quint8 roots, const QString& driverFilter)
{
    QStringList entries;
    if (roots & kDsnUserRoot)
        entries << EntriesOf(TOdbcDsnScope::User, driverFilter);
    if (roots & kDsnSystemRoot)
        entries << EntriesOf(TOdbcDsnScope::System, driverFilter);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return entries;
}
