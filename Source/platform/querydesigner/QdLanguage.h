#pragma once
#include <QString>
#include <QStringList>

#include <map>

// The designer's texts by language: INI-style lines ("[Section]", "key=text") registered under a
// language name; one language is current for the whole process, and every caption and message
// of the designer is looked up in it by section and key.

class TQdLanguageManager {
public:
    static TQdLanguageManager& Instance();

    // Registers (or replaces) a language from the lines of its resource.
    void AddLanguage(const QString& name, const QStringList& lines);
    // False, and the current language stays, when no language of that name was added.
    bool SetCurrentLanguage(const QString& name);
    QString CurrentLanguage() const { return m_current; }

    bool Contains(const QString& section, const QString& key) const;
    // The text of the current language; the key itself when it has none, so a missing text
    // shows up instead of an empty caption.
    QString Text(const QString& section, const QString& key) const;

private:
    using TSection = std::map<QString, QString>;
    std::map<QString, std::map<QString, TSection>> m_languages;
    QString m_current;
};

// The message and caption section of the designer.
inline QString QdText(const char* key)
{
    return TQdLanguageManager::Instance().Text(QStringLiteral("Active Query Builder"), QLatin1String(key));
}
// A text of one of the designer's windows.
inline QString QdText(const char* section, const char* key)
{
    return TQdLanguageManager::Instance().Text(QLatin1String(section), QLatin1String(key));
}

// The text with its "%s" and "%d" placeholders replaced by the arguments, in order.
QString QdFormat(const QString& text, const QStringList& arguments);
