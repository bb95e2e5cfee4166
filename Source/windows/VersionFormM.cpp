/*
 * Builds the version dialog. The constructor lays out a raised panel with a picture and five text
 * labels above an OK button that accepts the dialog. Each time the dialog is shown, FormShow fills
 * the labels from m_verInfo before the dialog is centred on its parent's window. The site label
 * holds the address as a link and keeps it unescaped in the "siteAddress" property, which the
 * click handler opens.
 */
#include "windows/VersionFormM.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TVersionForm::TVersionForm(const QImage& picture, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("バージョン情報"));
    setFixedSize(392, 223);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);

    auto* productPicture = new QLabel(panel);
    productPicture->setFixedSize(80, 80);
    productPicture->setPixmap(QPixmap::fromImage(picture));

    txtProductName = new QLabel(panel);
    QFont nameFont = txtProductName->font();
    nameFont.setPixelSize(16);
    nameFont.setBold(true);
    txtProductName->setFont(nameFont);
    txtProductVersion = new QLabel(panel);
    txtLegalCopyright = new QLabel(panel);
    txtAuthor = new QLabel(panel);
    txtAuthorsSite = new QLabel(panel);
    // Styled like a link even while it is empty.
    txtAuthorsSite->setStyleSheet("color: blue; text-decoration: underline;");
    txtAuthorsSite->setCursor(Qt::PointingHandCursor);
    // Hidden, though FormShow still gives it the large icon at 32 × 32.
    imgAppIcon = new QLabel(panel);
    imgAppIcon->hide();

    auto* texts = new QVBoxLayout;
    for (QLabel* label : {txtProductName, txtProductVersion, txtLegalCopyright, txtAuthor,
                          txtAuthorsSite})
        texts->addWidget(label);
    texts->addStretch();
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(productPicture, 0, Qt::AlignTop);
    panelLayout->addLayout(texts, 1);

    btnOK = new QPushButton("OK", this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    // The handler ignores the href the signal carries and reads the "siteAddress" property
    // instead.
    connect(txtAuthorsSite, &QLabel::linkActivated, this, [this] { txtAuthorsSiteClick(); });
    // Without this flag the label would never emit linkActivated.
    txtAuthorsSite->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
}

void TVersionForm::showEvent(QShowEvent* event)
{
    // The labels are refilled before the base show, so every showing reflects the current version
    // data.
    FormShow();
    QDialog::showEvent(event);
    // Centred once it is shown, so the move uses the dialog's fixed size; with no parent the
    // window manager's placement is kept.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

void TVersionForm::FormShow()
{
    txtProductName->setText(m_verInfo.ProductName());
    txtProductVersion->setText(m_verInfo.FileVersion());
    txtLegalCopyright->setText(m_verInfo.LegalCopyright());
    txtAuthor->setText(m_verInfo.CompanyName());
    const QString site = m_verInfo.GetStringValue(QString::fromUtf8("サポートWebサイト"));
    // A link keeps the label's look while making the click open the address.
    txtAuthorsSite->setText(site.isEmpty() ? QString()
                                           : QString("<a href=\"%1\" style=\"color: blue\">%1</a>")
                                                 .arg(site.toHtmlEscaped()));
    txtAuthorsSite->setProperty("siteAddress", site);
    imgAppIcon->setPixmap(m_verInfo.LargeIcon().pixmap(32, 32));
}

void TVersionForm::txtAuthorsSiteClick()
{
    // A failing open is not reported: the address is only a courtesy.
    const QString site = txtAuthorsSite->property("siteAddress").toString();
    if (!site.isEmpty())
        QDesktopServices::openUrl(QUrl(site));
}
