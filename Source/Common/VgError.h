#pragma once
#include <QString>
#include <exception>

// The one exception type of the system's own failures: it carries the message the user sees.
// Qt keeps the event loop alive only if nothing escapes a handler, so the application's notify
// catches this (and std::exception) and shows the standard error box.
class EVgError : public std::exception {
public:
    explicit EVgError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
