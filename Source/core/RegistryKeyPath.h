#pragma once
#include <QString>

// The settings storage stands for the product key "\SOFTWARE\VelgranoSoft\Quillet" of the
// current user. Components are given full registry keys, as the forms set them; they store
// under the part of the key below the product key ("\SOFTWARE\VelgranoSoft\Quillet\Search\X"
// -> "Search\X", the product key itself -> ""). Any other key keeps its own path in the same
// storage, so a component left at its default key still loads what it saved.
QString StoragePathOfRegistryKey(const QString& key);

// key + "\" + name as a storage path.
QString StoragePathOfRegistryValue(const QString& key, const QString& name);
