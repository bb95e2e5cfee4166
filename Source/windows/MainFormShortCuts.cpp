// The user's shortcuts: read at start, written at exit, one Main and one Sub value per action
// under "\ShortCuts\<action>\", and kept apart from what the actions carry, so that a key given
// to two actions works for the first of them in list order (Qt would fire neither).
#include "windows/MainFormM.h"

#include "core/MainDataM.h"
#include "core/ShortCutText.h"

#include <QSet>

namespace {

// Stored for a shortcut the user removed. An empty text means "the built-in key" at the next
// start, so storing one for a removed key would bring the key back; files written before never
// hold this marker, and an empty text keeps its old meaning.
const QString kNoKeyMarker = QStringLiteral("(none)");

QString MainPath(const QString& name) { return QStringLiteral("\\ShortCuts\\%1\\Main").arg(name); }
QString SubPath(const QString& name) { return QStringLiteral("\\ShortCuts\\%1\\Sub").arg(name); }

} // namespace

QList<QKeySequence> TMainForm::ShortCutsOf(const QAction* action) const
{
    return m_configuredShortCuts.value(action, action->shortcuts());
}

void TMainForm::SetShortCutsOf(QAction* action, const QList<QKeySequence>& keys)
{
    m_configuredShortCuts.insert(action, keys);
    ApplyShortCuts();
}

// Gives every action its configured keys, less those an earlier action already holds.
void TMainForm::ApplyShortCuts()
{
    QSet<QKeySequence> taken;
    for (QAction* action : std::as_const(m_actions)) {
        QList<QKeySequence> keys;
        for (const QKeySequence& key : m_configuredShortCuts.value(action))
            if (!key.isEmpty() && !taken.contains(key)) {
                taken.insert(key);
                keys << key;
            }
        action->setShortcuts(keys);
    }
}

void TMainForm::LoadShortCuts()
{
    TAppStorage& storage = MainData->AppStorage();
    for (QAction* action : std::as_const(m_actions)) {
        const QString name = action->objectName();
        QList<QKeySequence> keys = ShortCutsOf(action);
        QKeySequence primary = keys.value(0);
        QList<QKeySequence> secondary = keys.mid(1);
        const QString mainText = storage.ReadString(MainPath(name));
        if (mainText == kNoKeyMarker)
            primary = QKeySequence();
        else if (!mainText.isEmpty())
            primary = TextToShortCut(mainText); // a text naming no key gives no key
        const QString subText = storage.ReadString(SubPath(name));
        if (subText == kNoKeyMarker) {
            secondary.clear();
        } else if (!subText.isEmpty()) {
            secondary.clear();
            for (const QString& line : subText.split(u'\n'))
                if (const QKeySequence key = TextToShortCut(line); !key.isEmpty())
                    secondary << key;
        }
        QList<QKeySequence> loaded;
        if (!primary.isEmpty() || !secondary.isEmpty())
            loaded << primary << secondary;
        m_configuredShortCuts.insert(action, loaded);
    }
    ApplyShortCuts();
}

void TMainForm::SaveShortCuts()
{
    TAppStorage& storage = MainData->AppStorage();
    const std::span<const TActionDef> table = ActionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        QAction* action = m_actions[int(i)];
        const QString name = action->objectName();
        const QList<QKeySequence> keys = ShortCutsOf(action);
        const QList<QKeySequence> builtIn = DefaultShortCuts(table[i]);
        const QString mainText = ShortCutToText(keys.value(0));
        storage.WriteString(MainPath(name),
                            mainText.isEmpty() && !builtIn.value(0).isEmpty() ? kNoKeyMarker : mainText);
        QStringList lines;
        for (const QKeySequence& key : keys.mid(1))
            if (const QString text = ShortCutToText(key); !text.isEmpty())
                lines << text;
        storage.WriteString(SubPath(name),
                            lines.isEmpty() && builtIn.size() > 1 ? kNoKeyMarker : lines.join(u'\n'));
    }
}
