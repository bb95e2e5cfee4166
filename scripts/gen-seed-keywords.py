#!/usr/bin/env python3
"""Writes Resources/Quillet.mst.sql: the seed system database with the SQL keyword list that the
completion offers (the words the SQL colouring knows as reserved), a few abbreviations, and a
handful of templates. Run again after changing the word list below."""
import pathlib

WORDS_FILE = pathlib.Path(__file__).with_name("sql-reserved-words.txt")
OUT = pathlib.Path(__file__).resolve().parent.parent / "Resources" / "Quillet.mst.sql"

SHORTCUTS = {
    "SELECT": "SEL", "FROM": "FR", "WHERE": "WH", "INSERT": "INS", "UPDATE": "UPD",
    "DELETE": "DEL", "VALUES": "VAL", "ORDER": "ORD", "GROUP": "GRP", "HAVING": "HAV",
    "DISTINCT": "DIS", "BETWEEN": "BET", "CREATE": "CRE", "TABLE": "TBL", "INTEGER": "INTG",
    "VARCHAR": "VC", "PRIMARY": "PRI", "FOREIGN": "FK", "REFERENCES": "REF", "COMMIT": "COM",
    "ROLLBACK": "RB", "EXISTS": "EX", "DECLARE": "DCL", "PROCEDURE": "PROC", "FUNCTION": "FUNC",
}

TEMPLATES = [
    ("SELECT 文", "SELECT\n  *\nFROM\n  \nWHERE\n  "),
    ("INSERT 文", "INSERT INTO  (\n  \n) VALUES (\n  \n)"),
    ("UPDATE 文", "UPDATE \nSET\n  \nWHERE\n  "),
    ("DELETE 文", "DELETE FROM \nWHERE\n  "),
    ("CASE 式", "CASE\n  WHEN  THEN \n  ELSE \nEND"),
    ("件数", "SELECT COUNT(*) FROM "),
]


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def main():
    words = [w.strip() for w in WORDS_FILE.read_text().split(",") if w.strip()]
    extra = ["TABLE", "VALUES", "VIEW", "VARCHAR", "UPDATE", "WHERE", "WITH", "UNION", "UNIQUE"]
    seen, keywords = set(), []
    for w in words + extra:
        if w.upper() not in seen:
            seen.add(w.upper())
            keywords.append(w)
    lines = [
        "-- Seed system database (made by scripts/gen-seed-keywords.py).",
        "CREATE TABLE SQL_LIB_KEYWORD (",
        "  Keyword TEXT COLLATE NOCASE CHECK (length(Keyword) <= 50),",
        "  Shortcut TEXT COLLATE NOCASE CHECK (length(Shortcut) <= 50)",
        ");",
        "CREATE TABLE SQL_LIB_TEMPLATE (",
        "  TemplateName TEXT COLLATE NOCASE CHECK (length(TemplateName) <= 100),",
        "  TemplateText TEXT",
        ");",
        "CREATE TABLE SQL_LIB_CONNECTION (",
        "  ConnectionName TEXT COLLATE NOCASE CHECK (length(ConnectionName) <= 50),",
        "  ConnectionString TEXT",
        ");",
        "BEGIN;",
    ]
    for w in sorted(keywords, key=str.upper):
        sc = SHORTCUTS.get(w.upper())
        lines.append(f"INSERT INTO SQL_LIB_KEYWORD VALUES ({quote(w)}, {quote(sc) if sc else 'NULL'});")
    for name, text in TEMPLATES:
        text = text.replace("\n", "\r\n")
        lines.append("INSERT INTO SQL_LIB_TEMPLATE VALUES (%s, %s);" % (
            quote(name), "replace(" + quote(text.replace("\r\n", "\\r\\n")) + ", '\\r\\n', char(13, 10))"))
    lines.append("COMMIT;")
    OUT.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
