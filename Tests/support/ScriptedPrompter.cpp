/*
 * Answers prompter calls from queues that a test fills beforehand, taking the front answer first.
 * It records each message, message point, folder start, opened URL and detail text so the test can
 * check them afterwards. Construction installs the object as the prompter and destruction installs
 * none, so one instance must outlive the code it answers for. Message, MessageAt and
 * MessageWithDetails share the button queue. An empty queue reports a gtest failure and returns a
 * neutral answer instead of blocking, except for messages that offer OK alone.
 */
#include "ScriptedPrompter.h"

#include <QPrinter>
#include <gtest/gtest.h>

ScriptedPrompter::ScriptedPrompter() { SetPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() { SetPrompter(nullptr); }

QStringList ScriptedPrompter::MessageTexts() const
{
    QStringList texts;
    for (const Asked& asked : m_messages)
        texts << asked.text;
    return texts;
}

QMessageBox::StandardButton ScriptedPrompter::Message(const QString& text, QMessageBox::Icon icon,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    // Recorded before any answer is chosen, so an unexpected question still shows up in Messages()
    // and MessageTexts().
    m_messages.push_back({text, icon});
    // A message with only OK needs no scripted answer.
    if (buttons == QMessageBox::Ok && m_buttons.empty())
        return QMessageBox::Ok;
    if (m_buttons.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        // The caller's own default comes back, so the code under test goes on with its default
        // choice after the failure is reported.
        return defaultButton;
    }
    const QMessageBox::StandardButton answer = m_buttons.front();
    m_buttons.pop_front();
    return answer;
}

QMessageBox::StandardButton ScriptedPrompter::MessageAt(const QString& text, QMessageBox::Icon icon,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton,
                                                        const QPoint& topLeft)
{
    m_messagePoints.push_back(topLeft);
    return Message(text, icon, buttons, defaultButton);
}

bool ScriptedPrompter::InputText(const QString& caption, const QString& label, QString& value,
                                 bool)
{
    if (m_inputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << label.toStdString();
        return false;
    }
    // Copied out of the queue before pop_front destroys the pair.
    const auto [ok, text] = m_inputs.front();
    m_inputs.pop_front();
    // A cancelled answer leaves value as the caller had set it.
    if (ok)
        value = text;
    return ok;
}

QString ScriptedPrompter::NextFile(const QString& what)
{
    if (m_files.empty()) {
        ADD_FAILURE() << "unexpected " << what.toStdString() << " dialog";
        // An empty path, which the callers take the same way as a cancelled dialog.
        return {};
    }
    const QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QString ScriptedPrompter::OpenFileName(const QString&, const QString&, const QString&)
{
    return NextFile("open");
}

QStringList ScriptedPrompter::OpenFileNames(const QString&, const QString&, const QString&)
{
    const QString path = NextFile("open");
    // One queued answer holds all chosen files, separated by newlines. An empty answer gives an
    // empty list, not a list with one empty entry.
    return path.isEmpty() ? QStringList() : path.split('\n');
}

QString ScriptedPrompter::SaveFileName(const QString&, const QString&, const QString&)
{
    return NextFile("save");
}

QString ScriptedPrompter::FolderName(const QString&, const QString& dir)
{
    // Recorded even when no answer is queued and the call fails.
    m_folderStarts << dir;
    return NextFile("folder");
}

bool ScriptedPrompter::PrinterSetup(QPrinter& printer)
{
    if (m_printers.empty()) {
        ADD_FAILURE() << "unexpected printer dialog";
        return false;
    }
    const QString path = m_printers.front();
    m_printers.pop_front();
    // An empty queued path stands for cancel and leaves the printer untouched.
    if (path.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

bool ScriptedPrompter::OpenUrl(const QUrl& url)
{
    m_openedUrls << url;
    // Every URL is recorded, whether or not the open is reported as successful.
    return m_opensUrls;
}

void ScriptedPrompter::MessageWithDetails(const QString& text, const QString& details, QMessageBox::Icon icon)
{
    m_details << details;
    // Goes through Message with OK alone, so it takes a queued button only when one is queued.
    Message(text, icon, QMessageBox::Ok, QMessageBox::Ok);
}
