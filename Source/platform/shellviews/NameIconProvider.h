#pragma once
#include <QAbstractFileIconProvider>
#include <QIcon>

// Icons and type texts decided from the name alone, never by reading a file: Qt's default
// provider looks into files and stalled the event loop for most of a second on a folder of
// 20,000 files. Folders "フォルダ", links "ショートカット", other files the upper-case extension
// and " ファイル" ("SQL ファイル"), a file without one "ファイル".
class TNameIconProvider : public QAbstractFileIconProvider {
public:
    TNameIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon m_folder;
    QIcon m_file;
    QIcon m_link;
};

// The one provider of the process. The models' own threads ask it while they run, so it lives
// until the process ends.
TNameIconProvider& SharedNameIconProvider();
