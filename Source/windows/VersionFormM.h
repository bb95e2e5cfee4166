/*
 * Declares the About dialog, built around a given picture, which holds its version information in
 * a member and exposes its labels and OK button as public pointers.
 */
#pragma once
#include "windows/FileVerInfo.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

// The About box ("バージョン情報"), filled from the program's version information.
class TVersionForm : public QDialog {
    Q_OBJECT
public:
    explicit TVersionForm(const QImage& picture, QWidget* parent = nullptr);

    // Returns a reference, so callers can change the stored information itself.
    TFileVerInfo& VerInfo() { return m_verInfo; }

    QLabel* txtProductName = nullptr;
    QLabel* txtProductVersion = nullptr;
    QLabel* txtLegalCopyright = nullptr;
    QLabel* txtAuthor = nullptr;
    QLabel* txtAuthorsSite = nullptr;
    QLabel* imgAppIcon = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void txtAuthorsSiteClick();

    TFileVerInfo m_verInfo;
};
