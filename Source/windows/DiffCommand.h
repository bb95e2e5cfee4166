#pragma once
#include <QString>
#include <QStringList>

// The file comparison program's command line, built without a shell: the program is one path
// and the parameter text becomes a list of arguments, so a file name is always one argument
// whatever characters it holds.

// The program path of the setting: one enclosing pair of double quotes is removed (the options
// dialog stores a path with blanks quoted) and doubled quotes inside it are undone.
QString DiffProgramPath(const QString& commandSetting);

// The arguments of the parameter setting: split at blanks outside double quotes (the quotes
// themselves go; a doubled quote inside quotes stands for one), then every "%1" in an
// argument becomes the first path and every "%2" the second, as they are.
QStringList DiffArguments(const QString& paramSetting, const QString& firstPath, const QString& secondPath);
