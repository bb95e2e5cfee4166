/*
 * Parses INI-style language lines into per-language section maps, keeps one current language in a
 * process-wide instance, and looks texts up in it, falling back to the key. QdFormat fills
 * placeholders in the texts found.
 */
#include "platform/querydesigner/QdLanguage.h"

TQdLanguageManager& TQdLanguageManager::Instance()
{
    static TQdLanguageManager manager;
    return manager;
}

void TQdLanguageManager::AddLanguage(const QString& name, const QStringList& lines)
{
    std::map<QString, TSection> sections;
    QString section;
    // Lines before any section header go into the section with an empty name.
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Key and text split at the first "=" and are not trimmed further: "a = b" gives key "a "
        // and text " b". A line with no key is skipped.
        if (line.isEmpty() || eq <= 0)
            continue;
        // The first of two equal keys wins, as a lookup from the top of the file finds it.
        sections[section].try_emplace(line.left(eq), raw.trimmed().mid(eq + 1));
    }
    // Re-adding a name replaces its earlier sections as a whole.
    m_languages[name] = std::move(sections);
}

bool TQdLanguageManager::SetCurrentLanguage(const QString& name)
{
    if (m_languages.find(name) == m_languages.end())
        return false;
    m_current = name;
    return true;
}

bool TQdLanguageManager::Contains(const QString& section, const QString& key) const
{
    const auto language = m_languages.find(m_current);
    if (language == m_languages.end())
        return false;
    const auto found = language->second.find(section);
    return found != language->second.end() && found->second.count(key) != 0;
}

QString TQdLanguageManager::Text(const QString& section, const QString& key) const
{
    const auto language = m_languages.find(m_current);
    if (language != m_languages.end()) {
        const auto found = language->second.find(section);
        if (found != language->second.end()) {
            const auto text = found->second.find(key);
            if (text != found->second.end())
                return text->second;
        }
    }
    return key;
}

QString QdFormat(const QString& text, const QStringList& arguments)
{
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "%s of %d" with ["3"] gives "3 of %d". Once the arguments run out, placeholders
        // stay as written.
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u's' || text[i + 1] == u'd')
            && next < arguments.size()) {
            result += arguments[next++];
            ++i;
            continue;
        }
        result += text[i];
    }
    return result;
}
