#pragma once
// The operating system, this program, the user's folders, child processes and local ports.
#include <QString>

QString GetOSVersionText();
bool IsWindows64();          // the system runs on a 64-bit architecture
QString GetOSArchitecture();  // "x64" or "x86"
// This program's version (compiled in) and its architecture: "1.0.0.0 (x64)".
QString GetAppVersionText();
QString GetAppArchitecture();

// Paths of installed Excel and Access programs: none exist on this platform, so the paths are empty,
// the versions empty and the architectures "x86".
QString GetExcelPath();
QString GetAccessPath();
QString GetExcelVersion();
QString GetAccessVersion();
QString GetExcelArchitecture();
QString GetAccessArchitecture();
// "x64" for a 64-bit ELF or PE executable; "x86" otherwise, also for a missing or unreadable file.
QString GetExeArchitecture(const QString &fileName);
// "v%d.%d.%d build %d" of the file's version; "GetFileVersionInfo failed: (%d) %s" when it has none.
QString GetFileVersionBuildText(const QString &fileName);

// Sets HOME, when it is unset or empty, to the user's home in the user database, as a login would:
// every folder of the user's settings and data is found below HOME, and without it they would be
// looked for below "/". Called first thing, before any thread starts.
void SetHomeFromUserDatabase();

// The user's application-data folder (XDG_DATA_HOME) and documents folder, without a final "/".
QString GetAppDataFolder();
QString GetDocumentsFolder();
// The application-data folder, "/", the name and a final "/"; created when missing. Raises
// Exception "Cannot create \"<folder>\"" when that fails.
QString GetAppDataSubFolder(const QString &name);
// The same folder for a file that is read more often than written: made when it can be, and when it
// cannot (a home that does not exist, as system accounts have) the name is given all the same, a
// read finds nothing there and a write reports the file it could not write.
QString GetAppDataSubFolderForReading(const QString &name);
// "exception.log" in the application-data folder "Rondelo", where the windowed program logs its
// errors and "Open Exception File" looks. A log left under the older folder "rondelo" is moved into it
// first (its lines ahead of any newer ones).
QString GetExceptionLogFile();

// Runs the command with /bin/sh -c in the folder (this process's folder when empty) and returns
// what it wrote to its output and error streams; empty when it cannot be started.
QString RunCommandOutput(const QString &command, const QString &folder);
// True when some program listens on the local TCP port (binding it fails with "address in use").
bool IsPortListening(int port);

// "English (United States)"
QString GetSystemLanguageName();
QChar GetSystemDecimalSeparator();
