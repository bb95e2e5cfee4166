#pragma once
#include <QString>

// The file name the result exports propose: the folder, then the document's caption with its
// extension replaced by the suffix (".xls", ".csv", or "_ins.sql" for the INSERT script). A
// caption is a tab title, which may hold anything: path separators and control characters
// become "_", and a name of dots only becomes "_", so the file always lands in the folder.
QString ExportFileName(const QString& folder, const QString& caption, const QString& suffix);
