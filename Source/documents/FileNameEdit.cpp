/*
 * Pairs a line edit with a "..." button. Browse opens an open or a save dialog through Prompter,
 * seeded with the trimmed text typed so far and the window's filter, then writes the chosen path
 * back into the edit. FileChosen is emitted only after a browse has produced a path.
 */
#include "documents/FileNameEdit.h"

#include "core/Prompter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TFileNameEdit::TFileNameEdit(QWidget* parent, const QString& filter, const QString& defaultExtension, TDialogKind kind)
    : QWidget(parent), m_filter(filter), m_defaultExtension(defaultExtension), m_kind(kind)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("FileNameEdit"));
    m_browse = new QToolButton(this);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("ファイルの選択"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_browse);
    // Focusing the widget puts the cursor in the edit.
    setFocusProxy(m_edit);
    connect(m_browse, &QToolButton::clicked, this, &TFileNameEdit::Browse);
}

QString TFileNameEdit::FileName() const
{
    // Spaces around the name are dropped, so " a.csv " gives "a.csv".
    return m_edit->text().trimmed();
}

void TFileNameEdit::SetFileName(const QString& name)
{
    m_edit->setText(name);
}

void TFileNameEdit::Browse()
{
    const QString caption = QStringLiteral("ファイルの選択");
    QString chosen;
    if (m_kind == TDialogKind::Open) {
        chosen = Prompter().OpenFileName(caption, FileName(), m_filter);
    } else {
        int comboIndex = -1;
        // Only the save dialog gets the default extension.
        chosen = Prompter().SaveFileNameEx(caption, FileName(), m_filter, m_defaultExtension, QString(), {},
                                           comboIndex);
    }
    // An empty result leaves the typed text as it was and emits nothing.
    if (!chosen.isEmpty()) {
        m_edit->setText(chosen);
        emit FileChosen();
    }
}
