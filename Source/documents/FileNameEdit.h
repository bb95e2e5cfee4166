#pragma once
#include <QWidget>

class QLineEdit;
class QToolButton;

// A file-name edit with a browse button, as the export and import windows have it: the button
// opens the save (or open) dialog titled "ファイルの選択" on the name typed so far, with the
// window's filter and default extension.
class TFileNameEdit : public QWidget {
    Q_OBJECT
public:
    enum class TDialogKind { Save, Open };
    TFileNameEdit(QWidget* parent, const QString& filter, const QString& defaultExtension,
                  TDialogKind kind = TDialogKind::Save);

    QString FileName() const;
    void SetFileName(const QString& name);
    QLineEdit* Edit() const { return m_edit; }
    QToolButton* BrowseButton() const { return m_browse; }

    void Browse();

signals:
    // A file was chosen in the browse dialog (not when the name is typed).
    void FileChosen();

private:
    QLineEdit* m_edit;
    QToolButton* m_browse;
    QString m_filter;
    QString m_defaultExtension;
    TDialogKind m_kind;
};
