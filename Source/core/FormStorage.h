#pragma once
#include <QObject>
#include <QString>

class QWidget;
class TAppStorage;

// Keeps a window's size and position in the settings storage: restored when the window is
// first shown, saved when it closes (and by its owner before the window goes away). Does nothing until a
// storage is attached or while inactive. The value "Geometry" lies under the storage path
// ("Forms\TextSearchForm\" and so on).
class TFormStorage : public QObject {
    Q_OBJECT
public:
    explicit TFormStorage(QWidget* form);

    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    TAppStorage* AppStorage() const { return m_storage; }
    void SetAppStorage(TAppStorage* storage) { m_storage = storage; }
    const QString& AppStoragePath() const { return m_path; }
    void SetAppStoragePath(const QString& path) { m_path = path; }

    // A placement was saved before (so the window will open where the user left it).
    bool PlacementStored() const;
    void RestorePlacement();
    void SavePlacement();
    // Saves when the placement was restored, that is when the window has been shown.
    void SavePlacementIfShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InUse() const { return m_active && m_storage != nullptr; }
    QString GeometryPath() const;

    QWidget* m_form;
    TAppStorage* m_storage = nullptr;
    QString m_path = QStringLiteral("BaseForm\\");
    bool m_active = true;
    bool m_restored = false;
};
