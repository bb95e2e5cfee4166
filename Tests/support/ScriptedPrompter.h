#pragma once
#include "core/Prompter.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QUrl>
#include <deque>

// A prompter that answers from a script and records what was asked. An unscripted question
// fails the test: a dialog nobody expected is a fault.
class ScriptedPrompter final : public TPrompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    struct Asked {
        QString text;
        QMessageBox::Icon icon;
    };

    void AnswerMessage(QMessageBox::StandardButton button) { m_buttons.push_back(button); }
    void AnswerInput(const QString& text) { m_inputs.push_back({true, text}); }
    void CancelInput() { m_inputs.push_back({false, {}}); }
    // Answers for the open, save and folder dialogs; an empty string cancels.
    void AnswerFile(const QString& path) { m_files.push_back(path); }

    // The printer set-up dialog: prints into this PDF file; an empty path cancels.
    void AnswerPrinter(const QString& pdfPath) { m_printers.push_back(pdfPath); }
    // The documents handed to the desktop's viewer.
    const QList<QUrl>& OpenedUrls() const { return m_openedUrls; }
    // From now on no viewer takes a document: OpenUrl still records it, and returns false.
    void RefuseToOpenUrls() { m_opensUrls = false; }
    // The folders the folder dialogs were asked to start at.
    const QStringList& FolderStarts() const { return m_folderStarts; }

    const QList<Asked>& Messages() const { return m_messages; }
    QStringList MessageTexts() const;
    bool AllAnswersUsed() const
    {
        return m_buttons.empty() && m_inputs.empty() && m_files.empty() && m_printers.empty();
    }

    QMessageBox::StandardButton Message(const QString& text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    // Answered like Message; the points asked at are kept.
    QMessageBox::StandardButton MessageAt(const QString& text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          const QPoint& topLeft) override;
    const QList<QPoint>& MessagePoints() const { return m_messagePoints; }
    bool InputText(const QString& caption, const QString& label, QString& value,
                   bool password) override;
    QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QStringList OpenFileNames(const QString& caption, const QString& dir,
                              const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString FolderName(const QString& caption, const QString& dir) override;
    bool PrinterSetup(QPrinter& printer) override;
    bool OpenUrl(const QUrl& url) override;
    // Answered like a message with OK alone; the details are kept.
    void MessageWithDetails(const QString& text, const QString& details, QMessageBox::Icon icon) override;
    const QStringList& MessageDetails() const { return m_details; }

private:
    QString NextFile(const QString& what);

    std::deque<QMessageBox::StandardButton> m_buttons;
    std::deque<std::pair<bool, QString>> m_inputs;
    std::deque<QString> m_files;
    std::deque<QString> m_printers;
    QList<QUrl> m_openedUrls;
    bool m_opensUrls = true;
    QStringList m_folderStarts;
    QList<Asked> m_messages;
    QList<QPoint> m_messagePoints;
    QStringList m_details;
};
