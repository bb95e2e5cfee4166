#pragma once
#include <QFile>
#include <QString>

// Opens a file a user or a setting named, for reading, only when it is a regular file. Opening a
// FIFO without a writer blocks for good and a device never ends, so anything that is not a
// regular file (folders included) is refused at once, like a file that cannot be opened.
bool OpenRegularFileForReading(QFile& file);
bool IsRegularFile(const QString& path);
// Why path is no regular file to read, looked at without opening it: "ファイルが見つかりません。",
// "フォルダーです。" or "通常のファイルではありません。" (a FIFO, a device ...); empty for a regular file.
QString NotRegularFileReason(const QString& path);
