// The document commands that involve files: open (file, dialog, drop, open-and-find, history
// entry, record count), save with its backup, save as with the encoding choice, save all, and
// reopening in another encoding.
#include "windows/MainFormM.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/CatalogNames.h"
#include "core/MainDataM.h"
#include "core/OpenFileHistories.h"
#include "core/Prompter.h"
#include "windows/WorkSpacePageControl.h"
#include "documents/ProcContentFormM.h"
#include "documents/QueryContentFormM.h"
#include "documents/TableContentFormM.h"
#include "editor/VgEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSqlFileFilter = QStringLiteral("SQLファイル(*.sql;*.txt) (*.sql *.txt);;すべてのファイル(*.*) (*)");
const QString kSqlDefaultSuffix = QStringLiteral("sql");

// The save dialog's combo box: position and the encoding it stands for. Position 0 means
// whatever DefaultEncoding names; there is no entry for UTF-8 with byte-order mark or ASCII.
struct TSaveEncodingEntry {
    const char16_t* name;
    TTextEncoding encoding;
};
const TSaveEncodingEntry kSaveEncodings[] = {
    {u"既定の文字コード", teAutoDetect}, {u"日本語 Shift-JIS", teShiftJIS},
    {u"日本語 JIS", teJIS},              {u"日本語 EUC", teEUC},
    {u"Unicode UTF-16", teUTF16},        {u"Unicode UTF-16(BE)", teUTF16BE},
    {u"Unicode UTF-8", teUTF8},          {u"Unicode UTF-7", teUTF7},
};

TTextEncoding DefaultSaveEncoding()
{
    return IndexOfEncodingName(ApplicationOption.DefaultEncoding);
}

// Copies the file to its backup name before it is overwritten; the copy is left out when the
// file is its own backup name, and when there is no file yet.
void CreateBackup(const QString& fileName)
{
    const QString backup = TMainForm::BackupFileName(fileName);
    if (backup == fileName || !QFileInfo(fileName).isFile())
        return;
    if (QFileInfo::exists(backup) && !QFile::remove(backup))
        throw EVgError(QStringLiteral("バックアップファイル \"%1\" を削除できません。").arg(backup));
    if (!QFile::copy(fileName, backup))
        throw EVgError(QStringLiteral("バックアップファイル \"%1\" を作成できません。").arg(backup));
}

TQueryContentForm* QueryFormOf(TContentTabSheet* tab)
{
    return tab ? qobject_cast<TQueryContentForm*>(tab->Form()) : nullptr;
}

} // namespace

QString TMainForm::BackupFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    return QDir(info.path()).filePath(stem + QStringLiteral(".bak"));
}

QStringList TMainForm::SaveEncodingNames()
{
    QStringList names;
    for (const TSaveEncodingEntry& entry : kSaveEncodings)
        names << QString::fromUtf16(entry.name);
    return names;
}

int TMainForm::SaveEncodingIndexOf(const QString& name)
{
    const QStringList names = SaveEncodingNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TTextEncoding TMainForm::SaveEncodingOfIndex(int index)
{
    if (index <= 0 || index >= int(std::size(kSaveEncodings)))
        return DefaultSaveEncoding();
    return kSaveEncodings[index].encoding;
}

void TMainForm::OpenQueryFile(const QString& path)
{
    if (TContentTabSheet* open = FindQueryTabByFile(path)) {
        m_workSpacePageControl->setCurrentWidget(open);
        return;
    }
    TContentTabSheet* tab = AddQueryTab(QFileInfo(path).fileName());
    // A failed load leaves the new, empty tab and keeps the file off the recent list.
    tab->Form()->LoadFromFile(path);
    tab->Form()->SetModified(false);
    m_recentQueryHistories->AddFile(path);
    if (!m_batchingRecentQueries)
        m_recentQueryHistories->UpdateMenus();
}

void TMainForm::OpenQueryFileDialog()
{
    const QString path = Prompter().OpenFileName(QString(), QString(), kSqlFileFilter);
    if (!path.isEmpty())
        OpenQueryFile(path);
}

void TMainForm::OpenQueryFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        OpenQueryFile(path);
}

void TMainForm::OpenQueryFileAndFind(const QString& path, const QString& phrase)
{
    OpenQueryFile(path);
    if (TQueryContentForm* form = GetActiveQueryForm()) {
        TVgEditor* editor = form->ActiveEditor();
        editor->SetFindText(phrase);
        editor->FindNext();
    }
}

void TMainForm::OpenQueryFromHistory()
{
    const QString sql = HistoryExplorerSelectedSQL();
    if (sql.isEmpty())
        return;
    TContentTabSheet* tab = AddQueryTab(QStringLiteral("履歴%1").arg(HistoryExplorerSelectedHistoryID()));
    QueryFormOf(tab)->SetSQLText(sql);
    tab->Form()->SetModified(false);
}

void TMainForm::OpenRecordCount(const QString& schema, const QString& name)
{
    TContentTabSheet* tab = AddQueryTab(name + QStringLiteral("のカウント"));
    TQueryContentForm* form = QueryFormOf(tab);
    const QString dbmsName = MainData ? MainData->DBMSName() : QString();
    form->SetSQLText(QStringLiteral("SELECT COUNT(*) AS REC_CNT FROM ") + QuoteCatalogObjectName(schema, name, dbmsName));
    form->ExecuteQuery();
}

// The database explorer's windows on objects: neither checks the connection (the explorer has
// one) nor writes history.
void TMainForm::OpenTableContent(const QString& schema, const QString& name, bool execute)
{
    TContentTabSheet* tab = AddTableTab(name);
    auto* form = static_cast<TTableContentForm*>(tab->Form());
    form->OpenTable(schema, name);
    if (execute)
        form->ExecuteQuery();
}

void TMainForm::OpenProcContent(const QString& schema, const QString& name, bool execute)
{
    TContentTabSheet* tab = AddProcTab(name);
    auto* form = static_cast<TProcContentForm*>(tab->Form());
    form->OpenProcedure(schema, name);
    if (execute)
        form->ExecuteQuery();
}

void TMainForm::SaveActiveQuery(bool& cancelled)
{
    SaveQueryTab(GetActiveQueryTab(), cancelled);
}

void TMainForm::SaveActiveQueryAs(bool& cancelled)
{
    SaveQueryTabAs(GetActiveQueryTab(), cancelled);
}

void TMainForm::SaveQueryTab(TContentTabSheet* tab, bool& cancelled)
{
    TQueryContentForm* form = QueryFormOf(tab);
    if (!form)
        return;
    if (form->FileName().isEmpty()) {
        SaveQueryTabAs(tab, cancelled);
        return;
    }
    BackupAndSave(form);
}

void TMainForm::BackupAndSave(TQueryContentForm* form)
{
    if (ApplicationOption.EditCreateBackup)
        CreateBackup(form->FileName());
    // The document writes the new content completely before it replaces the file, so a failed
    // save leaves the old file (and the tab) as they were.
    form->SaveToFile(form->FileName());
}

QString TMainForm::AskSaveFileName(const QString& proposedName, TTextEncoding& encoding)
{
    const QString folder = QueryExplorerSelectedFolder();
    const QString proposal = folder.isEmpty() ? proposedName : QDir(folder).filePath(proposedName);
    int comboIndex = SaveEncodingIndexOf(ApplicationOption.DefaultEncoding);
    const QString path = Prompter().SaveFileNameEx(QString(), proposal, kSqlFileFilter, kSqlDefaultSuffix,
                                                   QStringLiteral("文字コード"), SaveEncodingNames(), comboIndex);
    if (path.isEmpty())
        return QString();
    if (QFileInfo::exists(path) && !ConfirmYesNo(QStringLiteral("すでにファイルが存在します。上書きしますか？")))
        return QString();
    encoding = SaveEncodingOfIndex(comboIndex);
    return path;
}

void TMainForm::SaveQueryTabAs(TContentTabSheet* tab, bool& cancelled)
{
    TQueryContentForm* form = QueryFormOf(tab);
    if (!form)
        return;
    TTextEncoding encoding = teAutoDetect;
    const QString path =
        AskSaveFileName(form->FileTitle().isEmpty() ? tab->Title() : form->FileTitle(), encoding);
    if (path.isEmpty() || !form->SaveFile(path, encoding)) {
        cancelled = true;
        return;
    }
    tab->SetTitle(form->FileTitle());
}

// Every query tab from the last to the first, modified or not. An untitled one asks for its
// name; a cancelled dialog, or a declined overwrite, skips that tab only.
void TMainForm::SaveAllQueries()
{
    const QList<TContentTabSheet*> tabs = ContentTabs();
    for (auto it = tabs.crbegin(); it != tabs.crend(); ++it) {
        TContentTabSheet* tab = *it;
        TQueryContentForm* form = QueryFormOf(tab);
        if (!form)
            continue;
        if (!form->FileName().isEmpty()) {
            BackupAndSave(form);
            continue;
        }
        TTextEncoding encoding = teAutoDetect;
        const QString path = AskSaveFileName(tab->Title(), encoding);
        if (path.isEmpty() || !form->SaveFile(path, encoding))
            continue;
        tab->SetTitle(form->FileTitle());
    }
}

void TMainForm::QueryReOpenCODEMenuItemClick(QAction* sender)
{
    TQueryContentForm* form = GetActiveQueryForm();
    if (!form || form->FileName().isEmpty())
        return;
    const int tag = sender ? sender->data().toInt() : 0;
    TTextEncoding encoding = teAutoDetect;
    if (tag >= 1 && tag <= 6)
        encoding = TTextEncoding(tag);
    else if (tag == 7)
        encoding = teUTF7;
    // Reading the file again replaces the text: unsaved changes would be lost without a word.
    if (form->IsModified()
        && !ConfirmYesNo(QStringLiteral("%1 は変更されています。変更を破棄して開き直しますか？").arg(form->FileTitle())))
        return;
    form->LoadFile(form->FileName(), encoding);
}
