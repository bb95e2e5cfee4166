#pragma once
#include "Common/VgError.h"
#include "platform/ado/AdoTypes.h"

// The exception of the data-access layer: a driver's or the layer's own error, with the source,
// SQLSTATE and native code beside the message the user sees (the description).
class EAdoError : public EVgError {
public:
    explicit EAdoError(TAdoErrorInfo info) : EVgError(info.Description), m_info(std::move(info)) {}
    const TAdoErrorInfo& Info() const noexcept { return m_info; }
    const QString& Source() const noexcept { return m_info.Source; }
    const QString& SqlState() const noexcept { return m_info.SqlState; }
    int NativeError() const noexcept { return m_info.NativeError; }

private:
    TAdoErrorInfo m_info;
};

// An error of the layer itself, not of a driver.
inline TAdoErrorInfo AdoLayerError(const QString& message, const QString& state = QStringLiteral("HY000"))
{
    TAdoErrorInfo info;
    info.Source = QStringLiteral("Quillet");
    info.SqlState = state;
    info.Description = message;
    return info;
}

// The error of a run stopped by its cancel.
inline TAdoErrorInfo AdoCancelledError(const QString& source)
{
    TAdoErrorInfo info;
    info.Source = source;
    info.SqlState = QStringLiteral("HY008");
    info.Description = QStringLiteral("操作はキャンセルされました。");
    return info;
}
