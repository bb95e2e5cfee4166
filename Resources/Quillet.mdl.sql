-- Template of a new project: the project tables, empty.
CREATE TABLE PROJECT_INFO (
  ProjectID INTEGER PRIMARY KEY,
  ProjectDirectory TEXT,
  ConnectionString TEXT
);
CREATE TABLE DBEXP_FVRT (
  ObjectName TEXT COLLATE NOCASE CHECK (length(ObjectName) <= 255),
  ObjectType TEXT COLLATE NOCASE CHECK (length(ObjectType) <= 50),
  SchemaName TEXT COLLATE NOCASE CHECK (length(SchemaName) <= 255)
);
CREATE TABLE HTEXP_HSTRY (
  HistoryID INTEGER PRIMARY KEY AUTOINCREMENT,
  SQL TEXT,
  ExecuteTime TEXT
);
CREATE INDEX HTEXP_HSTRY_ExecuteTime ON HTEXP_HSTRY (ExecuteTime);
CREATE TABLE PROJECT_FILE (
  FileNo INTEGER NOT NULL,
  FilePath TEXT,
  PRIMARY KEY (FileNo)
);
CREATE TABLE PROJECT_OPTION (
  SectionName TEXT COLLATE NOCASE CHECK (length(SectionName) <= 255),
  KeyName TEXT COLLATE NOCASE CHECK (length(KeyName) <= 255),
  KeyValue TEXT CHECK (length(KeyValue) <= 255)
);
