#include "platform/storage/AppStorage.h"

#include <QSettings>

namespace {

QSettings OpenSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "VelgranoSoft", "Quillet");
}

} // namespace

TAppStorage::TAppStorage() = default;

QString TAppStorage::KeyOf(const QString& path)
{
    QString key = path;
    key.replace('\\', '/');
    while (key.startsWith('/'))
        key.remove(0, 1);
    while (key.endsWith('/'))
        key.chop(1);
    return key;
}

bool TAppStorage::ValueStored(const QString& path) const
{
    return OpenSettings().contains(KeyOf(path));
}

bool TAppStorage::PathExists(const QString& path) const
{
    QSettings settings = OpenSettings();
    const QString key = KeyOf(path);
    if (settings.contains(key))
        return true;
    settings.beginGroup(key);
    return !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
}

QString TAppStorage::ReadString(const QString& path, const QString& defaultValue) const
{
    const QVariant value = OpenSettings().value(KeyOf(path));
    if (!value.isValid())
        return defaultValue;
    // A hand-edited value with unquoted commas reads back as a list: give the text as written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(", ");
    return value.toString();
}

void TAppStorage::WriteString(const QString& path, const QString& value)
{
    OpenSettings().setValue(KeyOf(path), value);
}

int TAppStorage::ReadInteger(const QString& path, int defaultValue) const
{
    bool ok = false;
    const int value = ReadString(path).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

void TAppStorage::WriteInteger(const QString& path, int value)
{
    WriteString(path, QString::number(value));
}

bool TAppStorage::ReadBoolean(const QString& path, bool defaultValue) const
{
    if (!ValueStored(path))
        return defaultValue;
    const QString text = ReadString(path).trimmed().toUpper();
    if (text == "TRUE" || text == "YES" || text == "Y")
        return true;
    if (text == "FALSE" || text == "NO" || text == "N")
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number != 0 : defaultValue;
}

void TAppStorage::WriteBoolean(const QString& path, bool value)
{
    WriteString(path, value ? "1" : "0");
}

QByteArray TAppStorage::ReadBinary(const QString& path) const
{
    return QByteArray::fromHex(ReadString(path).toLatin1());
}

void TAppStorage::WriteBinary(const QString& path, const QByteArray& value)
{
    WriteString(path, QString::fromLatin1(value.toHex()));
}

void TAppStorage::DeleteValue(const QString& path)
{
    QSettings settings = OpenSettings();
    const QString key = KeyOf(path);
    if (settings.contains(key))
        settings.remove(key);
}

void TAppStorage::DeleteSubTree(const QString& path)
{
    OpenSettings().remove(KeyOf(path));
}

QStringList TAppStorage::ValueNames(const QString& path) const
{
    QSettings settings = OpenSettings();
    settings.beginGroup(KeyOf(path));
    return settings.childKeys();
}

QStringList TAppStorage::SubKeyNames(const QString& path) const
{
    QSettings settings = OpenSettings();
    settings.beginGroup(KeyOf(path));
    return settings.childGroups();
}

void TAppStorage::Flush() { OpenSettings().sync(); }

QString TAppStorage::FileName() const { return OpenSettings().fileName(); }
