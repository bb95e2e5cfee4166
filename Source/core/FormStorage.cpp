/*
 * Keeps a widget's geometry in storage through an event filter on it. The first Show event
 * restores the stored geometry and sets m_restored; Close saves the geometry only when that flag
 * is set, so a form closed before it was ever shown never overwrites what is stored. Storage, path
 * and active flag are read at each call, so they can be set after construction, as long as this
 * happens before the form is shown.
 */
#include "core/FormStorage.h"

#include "platform/storage/AppStorage.h"

#include <QEvent>
#include <QWidget>

TFormStorage::TFormStorage(QWidget* form) : QObject(form), m_form(form)
{
    // QObject(form) makes the form this object's parent, so the filter is deleted with the form it
    // watches.
    form->installEventFilter(this);
}

void TFormStorage::SavePlacementIfShown()
{
    if (m_restored)
        SavePlacement();
}

QString TFormStorage::GeometryPath() const
{
    QString path = m_path;
    // A path such as "Forms\X" gains a separator, so the value lands at "Forms\X\Geometry" rather
    // than "Forms\XGeometry".
    if (!path.endsWith('\\') && !path.endsWith('/'))
        path += '\\';
    return path + QStringLiteral("Geometry");
}

bool TFormStorage::PlacementStored() const
{
    return InUse() && m_storage->ValueStored(GeometryPath());
}

void TFormStorage::RestorePlacement()
{
    if (!InUse())
        return;
    // The flag is set even when nothing is stored yet, so the first close still saves. An inactive
    // or storage-less form returns above without setting it, and a later Show tries again.
    m_restored = true;
    const QString path = GeometryPath();
    if (m_storage->ValueStored(path))
        m_form->restoreGeometry(m_storage->ReadBinary(path));
}

void TFormStorage::SavePlacement()
{
    if (!InUse())
        return;
    m_storage->WriteBinary(GeometryPath(), m_form->saveGeometry());
}

bool TFormStorage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form) {
        if (event->type() == QEvent::Show && !m_restored)
            RestorePlacement();
        else if (event->type() == QEvent::Close)
            SavePlacementIfShown();
    }
    // Events are always passed on: the filter only watches and never consumes them.
    return QObject::eventFilter(watched, event);
}
