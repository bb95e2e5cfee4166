#pragma once
#include "Common/VgColor.h"

#include <QHash>
#include <QString>
#include <utility>

// The user's settings: one plain field per setting, named exactly as its stored value. Fields
// hold False, 0 and empty until LoadFromRegistry gives them their real values; every window
// reads them from the global ApplicationOption.
//
// Stored form (sub-key "Options" of the key path): one text value per field, Booleans "1"/"0",
// integers in decimal, strings as they are, colours as a name of the standard colour table or
// "$" and 8 hexadecimal digits. A missing value gives the default; a Boolean or integer text
// that is not a number gives the default too (so "yes" is not True, "2" is). An integer outside
// its sane range (a tab width of 2147483647, a negative timeout) is held to the range; its
// stored text is written back as it was unless the value is changed.
class TApplicationOption {
public:
    // The key the program keeps its settings under; the settings storage is rooted at it.
    static constexpr const char* ProductKey = "\\SOFTWARE\\VelgranoSoft\\Quillet";

    // Reads every setting from keyPath + "\Options"; missing values give the defaults.
    void LoadFromRegistry(const QString& keyPath);
    // Writes every setting to keyPath + "\Options", each in its stored text form.
    void SaveToRegistry(const QString& keyPath) const;

    bool StartAutoOpenProject{};
    bool StartAutoOpenDatabase{};
    bool StartShowSplash{};
    bool StartKeepOpenFiles{};
    QString StartLastProjectName;
    QString DefaultProjectPath;
    QString DefaultEncoding;
    bool GeneralShowCloseBox{};
    QString ViewGeneralFont;
    int ViewGeneralFontSize{};
    QString ViewEditorFont;
    int ViewEditorFontSize{};
    QString ViewResultFont;
    int ViewResultFontSize{};
    bool ViewParamPanelVisible{};
    bool ViewQueryExplorerVisible{};
    bool ViewDatabaseExplorerVisible{};
    bool ViewHistoryExplorerVisible{};
    QString ViewToolBarLayout;
    int QueryTimeout{};
    bool QueryStorePamamValues{};
    bool QueryConfirmExecute{};
    QString QueryParamStartChar;
    QString QueryParamEndChar;
    QString QueryQuoteStartChar;
    QString QueryQuoteEndChar;
    QString QueryDateTimeQuoteChar;
    int QueryConnTimeout{};
    bool QueryCanEditData{};
    bool QueryAsyncExecute{};
    // "qcServer" for a server-side cursor; any other text means a client-side cursor.
    QString QueryCursorType;
    bool QueryTransAutoStart{};
    bool QueryTransAutoCommit{};
    int QueryMaxRecords{};
    bool QueryCloseResultBoforeEdit{};
    bool EditDisableInputSupport{};
    int EditShowProposalInterval{};
    bool EditShowRowNo{};
    bool EditShowRuler{};
    bool EditAutoIndent{};
    bool EditShowUnderLine{};
    bool EditShowEditMark{};
    int EditTabCharCount{};
    bool EditSoftTab{};
    bool EditFreeCaret{};
    int EditLineSpace{};
    int EditCharSpace{};
    bool EditCreateBackup{};
    TColor EditDefaultFGColor{};
    TColor EditDefaultBGColor{};
    TColor EditReserveFGColor{};
    TColor EditReserveBGColor{};
    TColor EditCommentFGColor{};
    TColor EditCommentBGColor{};
    TColor EditStrFGColor{};
    TColor EditStrBGColor{};
    TColor EditParamFGColor{};
    TColor EditParamBGColor{};
    TColor EditSelectFGColor{};
    TColor EditSelectBGColor{};
    TColor EditFindFGColor{};
    TColor EditFindBGColor{};
    bool EditWordWrap{};
    int EditWrapCharCount{};
    QString ToolDiffCommandStr;
    QString ToolDiffParamStr;
    bool LogRecord{};
    QString LogFileName;
    int LogFileSize{};   // kilobytes
    QString QueryExpFileExt;
    bool QueryExpAutoExpandTree{};
    bool QueryExpShowSQLHint{};
    bool DBExpAutoExpandTree{};
    bool DBExpIncSchemaName{};
    bool DBExpIncTableName{};
    bool DBExpIncQuote{};
    bool DBExpIncComma{};
    bool DBExpIncReturn{};
    int HstryExpMaxRecord{};   // 0 or less keeps the whole history
    bool HstryExpShowSQLHint{};
    bool SearchHighlight{};
    bool QueryDesignerFilterSchema{};
    bool QueryDesignerAddRelations{};

private:
    // Setting name -> (the value as held to its range, in stored form; the text stored).
    QHash<QString, std::pair<QString, QString>> m_outOfRangeTexts;
};

// The one settings object of the process.
extern TApplicationOption ApplicationOption;
