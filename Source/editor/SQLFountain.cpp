#include "editor/SQLFountain.h"

namespace {

constexpr int kInString = 1;

// Characters that Windows code page 932 passes through as single unassigned bytes
// (0xA0, 0xFD-0xFF) arrive as these; like those bytes they are symbols, not identifiers.
bool IsUnassignedByte(char16_t c) { return c == 0x00A0 || (c >= 0xF8F0 && c <= 0xF8F3); }

bool ContinuesIdentifier(char16_t c) {
  if (c >= 0x80) return !IsUnassignedByte(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
         c == '$';
}

}  // namespace

TSQLFountain::TSQLFountain(QObject *parent) : TFountain(parent) { Initialize(); }

void TSQLFountain::InitFileExtList(QStringList &list) { list << QStringLiteral(".sql") << QStringLiteral(".txt"); }

void TSQLFountain::CreateFountainColors() {
  FAnk = CreateFountainColor();
  FComment = CreateFountainColor();
  FInt = CreateFountainColor();
  FStr = CreateFountainColor();
  FSymbol = CreateFountainColor();
}

void TSQLFountain::InitBracketItems() {
  TFountainColor none;
  AddBracket(QStringLiteral("/*"), QStringLiteral("*/"), none);
}

void TSQLFountain::InitReserveWordList(QStringList &words) { words = DefaultReserveWords(); }

std::unique_ptr<TFountainParser> TSQLFountain::GetParser() const {
  return std::make_unique<TSQLFountainParser>(this);
}

const QStringList &TSQLFountain::DefaultReserveWords() {
  static const QStringList words = QStringLiteral(
      "ABORT ABSOLUTE ACCEPT ACCESS ACTION ADD ADMIN AFTER AGGREGATE ALIAS ALL ALLOCATE ALTER AND ANY ARE "
      "ARRAY ARRAYLEN AS ASC ASSERT ASSERTION ASSIGN AT AUDIT AUTHORIZATION AVG BASE_TABLE BEFORE BEGIN "
      "BETWEEN BINARY BINARY_ARRAY BIT BLOB BODY BOOLEAN BOTH BREADTH BY CALL CASCADE CASCADED CASE CAST "
      "CATALOG CHAR CHAR_BASE CHARACTER CHECK CLASS CLOB CLOSE CLUSTER CLUSTERS COLAUTH COLLATE COLLATION "
      "COLUMN COMMENT COMMIT COMPLETION COMPRESS CONNECT CONNECTION CONSTANT CONSTRAINT CONSTRAINTS "
      "CONSTRUCTOR CONTENTS CONTINUE CORRESPONDING CRASH CREATE CROSS CUBE CURRENT CURRENT_DATE "
      "CURRENT_PATH CURRENT_ROLE CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER CURRVAL CURSOR CYCLE DATA "
      "DATA_BASE DATABASE DATAFILE DATAFILES DATE DAY DBA DEALLOCATE DEBUGOFF DEBUGON DEC DECIMAL DECLARE "
      "DEFAULT DEFERRABLE DEFERRED DEFINE DEFINITION DELAY DELETE DEPTH DEREF DESC DESCRIBE DESCRIPTOR "
      "DESTROY DESTRUCTOR DETERMINISTIC DIAGNOSTICS DICTIONARY DIGITS DISCONNECT DISPOSE DISTINCT DO DOMAIN "
      "DOUBLE DROP DYNAMIC DYNAMIC_FUNCTION_CODE EACH ELSE ELSIF END END-EXEC ENTRY EQUALS ESCAPE EVERY "
      "EXCEPT EXCEPTION EXCEPTION_INIT EXCLUSIVE EXEC EXECUTE EXISTS EXIT EXTERNAL FALSE FETCH FILE FIRST "
      "FLOAT FOR FOREIGN FORM FOUND FREE FROM FULL FUNCTION GENERAL GENERIC GET GLOBAL GO GOTO GRANT GROUP "
      "GROUPING HAVING HOST HOUR IDENTIFIED IDENTITY IF IGNORE IMMEDIATE IN INCLUDING INCREMENT INDEX "
      "INDEXES INDICATOR INITIAL INITIALIZE INITIALLY INNER INOUT INPUT INSERT INT INTEGER INTERFACE "
      "INTERSECT INTERVAL INTO IS ISOLATION ITERATE JOIN KEY LANGUAGE LARGE LAST LATERAL LEADING LEFT LESS "
      "LEVEL LIKE LIMIT LIMITED LOCAL LOCALTIME LOCALTIMESTAMP LOCATOR LOCK LONG LOOP MAP MATCH MAX "
      "MAXEXTENTS MIN MINUS MINUTE MLSLABEL MOD MODE MODIFIES MODIFY MODULE MONTH NAMES NATIONAL NATURAL "
      "NATURALN NCHAR NCLOB NEW NEXT NEXTVAL NO NOAUDIT NOCOMPRESS NONE NOT NOWAIT NULL NUMBER NUMBER_BASE "
      "NUMERIC OBJECT OF OFF OFFLINE OLD ON ONLINE ONLY OPEN OPERATION OPTION OR ORDER ORDINALITY OTHERS OUT "
      "OUTER OUTPUT PACKAGE PAD PARAMETER PARAMETERS PARTIAL PARTITION PATH PCTFREE PLS_INTEGER POSITIVE "
      "POSITIVEN POSTFIX PRAGMA PRECISION PREFIX PREORDER PREPARE PRESERVE PRIMARY PRIOR PRIVATE PRIVILEGES "
      "PROCEDURE PUBLIC RAISE RANGE RAW READ READS REAL RECORD RECURSIVE REF REFERENCES REFERENCING RELATIVE "
      "RELEASE REMR RENAME REPLACE RESOURCE RESTRICT RESULT RETURN RETURNED_LENGTH RETURNS REVERSE REVOKE "
      "RIGHT ROLE ROLLBACK ROLLUP ROUTINE ROW ROWID ROWLABEL ROWNUM ROWS ROWTYPE RUN SAVEPOINT SCHEMA SCOPE "
      "SCROLL SEARCH SECOND SECTION SELECT SEPARATE SEQUENCE SESSION SESSION_USER SET SETS SHARE SIZE "
      "SMALLINT SOME SPACE SPECIFIC SPECIFICTYPE SQL SQLCODE SQLERRM SQLEXCEPTION SQLSTATE SQLWARNING START "
      "STATE STATEMENT STATIC STDDEV STRUCTURE SUBTYPE SUCCESSFUL SUM SYNONYM SYSDATE SYSTEM_USER TABAUTH "
      "TABLE TABLES TABLESPACE TASK TEMPORARY TERMINATE THAN THEN TIME TIMESTAMP TIMEZONE_HOUR "
      "TIMEZONE_MINUTE TO TRAILING TRANSACTION TRANSLATION TREAT TRIGGER TRUE TYPE UID UNDER UNION UNIQUE "
      "UNKNOWN UNNEST UPDATE USAGE USE USER USING VALIDATE VALUE VALUES VARCHAR VARCHAR2 VARIABLE VARIANCE "
      "VARYING VIEW VIEWS WHEN WHENEVER WHERE WHILE WITH WITHOUT WORK WRITE XOR YEAR ZONE")
                                        .split(u' ');
  return words;
}

// ---------------------------------------------------------------------------------------

void TSQLFountainParser::InitMethodTable() {
  TFountainParser::InitMethodTable();
  for (int c = 0; c < 128; ++c)
    if (FMethodTable[c] == &TSQLFountainParser::SymbolProc) FMethodTable[c] = static_cast<TProc>(&TSQLFountainParser::SQLSymbolProc);
  for (int c = 'A'; c <= 'Z'; ++c) FMethodTable[c] = static_cast<TProc>(&TSQLFountainParser::SQLIdentProc);
  for (int c = 'a'; c <= 'z'; ++c) FMethodTable[c] = static_cast<TProc>(&TSQLFountainParser::SQLIdentProc);
  FMethodTable[int('_')] = static_cast<TProc>(&TSQLFountainParser::SQLIdentProc);
  FMethodTable[int('\'')] = static_cast<TProc>(&TSQLFountainParser::SingleQuotationProc);
  FMethodTable[int('-')] = static_cast<TProc>(&TSQLFountainParser::MinusProc);
}

TFountainParser::TProc TSQLFountainParser::NonAsciiProc(QChar c) {
  if (IsUnassignedByte(c.unicode())) return static_cast<TProc>(&TSQLFountainParser::SQLSymbolProc);
  return static_cast<TProc>(&TSQLFountainParser::SQLIdentProc);
}

bool TSQLFountainParser::ScanCarried() {
  // A line that starts inside a string continues it from its first character on.
  if (!InString()) return false;
  FTokenCarried = true;
  ScanStringBody();
  FToken = tkStr;
  return true;
}

void TSQLFountainParser::ScanStringBody() {
  while (FPos < FText.size()) {
    if (FText[FPos] == u'\'') {
      if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
        FPos += 2;  // a doubled quote stands for one quote inside the string
        continue;
      }
      ++FPos;
      FExtraState &= ~kInString;
      return;
    }
    ++FPos;
  }
  FExtraState |= kInString;  // the string goes on on the next line
}

void TSQLFountainParser::SingleQuotationProc() {
  ++FPos;
  FExtraState |= kInString;
  ScanStringBody();
  FToken = tkStr;
}

void TSQLFountainParser::SQLIdentProc() {
  ++FPos;
  while (FPos < FText.size() && ContinuesIdentifier(FText[FPos].unicode())) ++FPos;
  FToken = tkAnk;
}

void TSQLFountainParser::SQLSymbolProc() {
  ++FPos;
  FToken = tkSymbol;
}

void TSQLFountainParser::MinusProc() {
  if (FPos + 1 < FText.size() && FText[FPos + 1] == u'-') {
    FPos = int(FText.size());
    FToken = tkComment;
    return;
  }
  ++FPos;
  FToken = tkSymbol;
}

TFountainColor *TSQLFountainParser::TokenToFountainColor() {
  switch (FToken) {
    case tkBracket:
      return TFountainParser::TokenToFountainColor();
    case tkComment:
      return FSQL->Comment();
    case tkStr:
      return FSQL->Str();
    case tkSymbol:
      return FSQL->Symbol();
    case tkInt:
    case tkFloat:
      return FSQL->Int();
    case tkAnk:
    case tkWide:
      return FSQL->IsReserveWord(TokenString()) ? FSQL->Reserve() : FSQL->Ank();
    default:
      return nullptr;
  }
}
