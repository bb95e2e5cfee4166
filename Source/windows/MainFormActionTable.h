#pragma once
// The shape of the main window's action table (MainFormActions.cpp) and menu table
// (MainFormMenus.cpp). One row per command: the menus, the toolbars and the options dialog's
// shortcut tree all read the same rows, in table order.
#include <optional>
#include <span>

class QWidget;
class TBaseQueryForm;
class TMainForm;
class TQueryContentForm;

// What the enabling rules read, gathered once per update. Every field is a field or type test;
// only X asks the open connection (its transaction flag), never the server.
struct TActionState {
    bool P = false; // a project is open
    bool C = false; // the target database is connected
    bool I = false; // no query is running, and no document's result waits for rows
    bool R = false; // the data module runs a query (a cancel has something to stop)
    bool X = false; // C and the connection is inside a transaction
    bool T = false; // the active tab is a document
    bool B = false; // T and the document runs SQL (query, table or procedure window)
    bool Q = false; // the active tab is a query document
    bool F = false; // a control of the main window has the focus
    bool E = false; // the focused control is an editor
    bool S = false; // E and its selection is not empty
    // The tool windows that exist yet; commands on a missing one stay disabled.
    bool QueryExplorer = false;
    bool DatabaseExplorer = false;
    bool HistoryExplorer = false;
    bool QueryDesigner = false;
    TBaseQueryForm* BaseForm = nullptr;   // when B
    TQueryContentForm* QueryForm = nullptr; // when Q
    QWidget* Focus = nullptr;             // when F
    const TMainForm* Form = nullptr;
};

// A rule: enabled or not. An action without one stays enabled; its handler checks what it needs.
using TActionRule = bool (*)(const TActionState&);
// A check rule: the check mark, or nullopt to leave it as it is.
using TCheckRule = std::optional<bool> (*)(const TActionState&);
using TActionHandler = void (*)(TMainForm&);

// One command. Texts are UTF-8; shortcuts are written as the shortcut settings store them
// ("Shift+Ctrl+N"). Rows name their fields (designated initialisers), so a field left out is
// simply absent: no shortcut, no hint, no glyph, no rule.
struct TActionDef {
    const char* Name = "";       // object name; also the key of the user's shortcut settings
    const char* Category = "";   // the options dialog groups the shortcut tree by it
    const char* Caption = "";
    const char* ShortCut = "";   // primary shortcut
    const char* SecondShortCut = "";
    const char* Hint = "";       // tool tip and status-bar text (the caption when empty)
    const char* Glyph = "";      // base name of a picture in the ":/glyphs/" resource
    TActionHandler Execute = nullptr;
    TActionRule Enabled = nullptr;
    TCheckRule Checked = nullptr;
    bool Checkable = false;      // a click inverts the check mark before the handler runs
    int RadioGroup = 0;          // actions of one non-zero group check exclusively
};

// A sub-menu (recently-used lists, tab list, reopen, bookmarks ...) that an idle rule enables.
struct TMenuRuleDef {
    const char* Name = "";
    TActionRule Enabled = nullptr;
};

// One menu: its entries by name in order. An entry is an action's name, another menu's name
// (a sub-menu) or "-" (a separator). A name that is neither (a command that is not built yet)
// is left out.
struct TMenuDef {
    const char* Name = "";
    const char* Caption = "";
    std::span<const char* const> Items;
    bool TopLevel = false;      // on the menu bar, in table order
};
