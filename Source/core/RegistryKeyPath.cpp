/*
 * Turns registry-style keys into settings-storage paths relative to the product key, ignoring
 * letter case, and appends value names with "/".
 */
#include "core/RegistryKeyPath.h"

#include "platform/storage/AppStorage.h"

namespace {

const QString kProductKey = QStringLiteral("SOFTWARE/VelgranoSoft/Quillet");

} // namespace

QString StoragePathOfRegistryKey(const QString& key)
{
    const QString path = TAppStorage::KeyOf(key);
    // Registry key names ignore letter case.
    if (path.compare(kProductKey, Qt::CaseInsensitive) == 0)
        return QString();
    // The product key + "/Search/X" gives "Search/X"; the "/" test keeps a key that merely starts
    // with the same letters from matching.
    if (path.startsWith(kProductKey + "/", Qt::CaseInsensitive))
        return path.mid(kProductKey.size() + 1);
    return path;
}

QString StoragePathOfRegistryValue(const QString& key, const QString& name)
{
    const QString keyPath = StoragePathOfRegistryKey(key);
    // For the product key itself the path is empty, so the value name stands alone.
    return keyPath.isEmpty() ? name : keyPath + "/" + name;
}
