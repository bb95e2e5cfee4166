/*
 * Pushes the application settings into the query document. The base forms' options come first,
 * then the layout, marks, font and colours of both editor views, the delay of the completion
 * pop-up, and the syntax colours of the SQL highlighter. ApplyEditorOptions reads a view's
 * settings, changes them and writes them back in one call, so settings not named here keep their
 * values. The parameter colouring uses QueryParamStartChar and QueryParamEndChar, the same
 * settings that parameter detection reads.
 */
#include "Common/VgColor.h"
#include "core/AppOption.h"
#include "core/FontSubstitution.h"
#include "documents/QueryContentFormM.h"
#include "editor/SQLFountain.h"
#include "editor/VgEditor.h"

#include <QTimer>

namespace {

QColor Color(TColor color)
{
    return ColorToQColor(color);
}

// Sets both colours of one highlighter item. It is used for the fountain's own items and for the
// two bracket colours built locally below.
void SetColors(TFountainColor* item, TColor foreground, TColor background)
{
    item->SetColor(Color(foreground));
    item->SetBkColor(Color(background));
}

} // namespace

void TQueryContentForm::ApplyOptions()
{
    TBaseQueryForm::ApplyOptions();
    TContentForm::ApplyOptions();
    ApplyEditorOptions(m_sqlEditor);
    ApplyEditorOptions(m_secondEditor);
    // The delay from the settings replaces the 300 set by CreateProposalTimers.
    m_proposalShowTimer->setInterval(ApplicationOption.EditShowProposalInterval);
    ApplyFountainOptions();
}

void TQueryContentForm::ApplyEditorOptions(TVgEditor* editor)
{
    const TApplicationOption& o = ApplicationOption;
    // Works on a copy of the view's settings; the view sees nothing until SetSettings.
    TEditorSettings s = editor->Settings();
    s.MarginLine = o.EditLineSpace;
    s.MarginCharacter = o.EditCharSpace;
    s.LeftbarVisible = o.EditShowRowNo;
    s.LeftbarShowNumber = o.EditShowRowNo;
    s.MarginLeft = 5;
    s.RulerVisible = o.EditShowRuler;
    // With the ruler shown the text starts right under it; without the ruler a top margin of 5
    // keeps it off the edge.
    s.MarginTop = o.EditShowRuler ? 0 : 5;
    s.AutoIndent = o.EditAutoIndent;
    s.SoftTab = o.EditSoftTab;
    // Soft tabs and tab-character indenting exclude each other, so one setting drives both,
    // inverted.
    s.TabIndent = !o.EditSoftTab;
    s.FreeCaret = o.EditFreeCaret;
    s.TabSpaceCount = o.EditTabCharCount;
    s.WordWrap = o.EditWordWrap;
    s.WrapByte = o.EditWrapCharCount;
    s.SelectColor = Color(o.EditSelectFGColor);
    s.SelectBkColor = Color(o.EditSelectBGColor);
    editor->SetSettings(s);
    // After the settings: the font carries the character spacing.
    editor->SetEditorFont(SettingFont(editor->font(), o.ViewEditorFont, o.ViewEditorFontSize));

    // One switch shows or hides all six marks below; the underline has its own setting.
    const bool marks = o.EditShowEditMark;
    editor->Marks()->RetMark()->SetVisible(marks);
    editor->Marks()->EofMark()->SetVisible(marks);
    editor->ExMarks()->TabMark()->SetVisible(marks);
    editor->ExMarks()->DBSpaceMark()->SetVisible(marks);
    editor->ExMarks()->DigitLine()->SetVisible(marks);
    editor->ExMarks()->ParenMark()->SetVisible(marks);
    editor->Marks()->Underline()->SetVisible(o.EditShowUnderLine);

    // Search hits are drawn bold in the find colours, and the find mark uses the find background
    // colour.
    editor->ExMarks()->FindMark()->SetColor(Color(o.EditFindBGColor));
    editor->ExMarks()->Hit()->SetBkColor(Color(o.EditFindBGColor));
    editor->ExMarks()->Hit()->SetColor(Color(o.EditFindFGColor));
    editor->ExMarks()->Hit()->SetStyle(fsBold);
    editor->SetFontColor(Color(o.EditDefaultFGColor));
    editor->SetBackgroundColor(Color(o.EditDefaultBGColor));
}

void TQueryContentForm::ApplyFountainOptions()
{
    const TApplicationOption& o = ApplicationOption;
    TSQLFountain* fountain = m_sqlFountain;
    fountain->BeginUpdate();
    SetColors(fountain->Ank(), o.EditDefaultFGColor, o.EditDefaultBGColor);
    SetColors(fountain->Symbol(), o.EditDefaultFGColor, o.EditDefaultBGColor);
    SetColors(fountain->Reserve(), o.EditReserveFGColor, o.EditReserveBGColor);
    SetColors(fountain->Comment(), o.EditCommentFGColor, o.EditCommentBGColor);
    SetColors(fountain->Str(), o.EditStrFGColor, o.EditStrBGColor);

    // Block comments, then the parameter markers as a bracketed span in their own colour, so
    // changing the marker settings changes what is coloured.
    fountain->ClearBrackets();
    TFountainColor comment;
    SetColors(&comment, o.EditCommentFGColor, o.EditCommentBGColor);
    fountain->AddBracket(QStringLiteral("/*"), QStringLiteral("*/"), comment);
    TFountainColor param;
    SetColors(&param, o.EditParamFGColor, o.EditParamBGColor);
    param.SetStyle(fsBold);
    // Parameter markers are coloured bold in the parameter colours, spanning the same start and
    // end strings that TQueryParamTable::Detect searches for.
    fountain->AddBracket(o.QueryParamStartChar, o.QueryParamEndChar, param);
    fountain->EndUpdate();
}
