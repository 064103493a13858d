#pragma once
// Files and folders: encodings, first and last lines, previews, sizes, names and whole-file texts.
#include "frame/base/UFormatSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The encoding named by the byte-order mark, else guessed from the first bytes (UCharsetUtil.h).
QString DetectFileEncoding(const QString &fileName);
// Up to n lines from the start of the file, each without trailing blanks; the list is emptied first.
void ReadFirstLines(const QString &fileName, int n, QStringList &list, const QString &encodingName);
// ReadFirstLines with the detected encoding, each line followed by CR LF.
QString GetFirstLinesText(const QString &fileName, int n);
// The last n bytes (the whole file when shorter) as text up to the first zero byte; "" when missing.
QString ReadFileTail(const QString &fileName, qint64 n);
// The last n lines, each followed by CR LF; the whole text when n is 0 or it has n lines or fewer.
QString LastLinesOf(const QString &text, int n);
// LastLinesOf of the file's last MiB.
QString GetLastLinesText(const QString &fileName, int n);
// The first n characters of the file's text.
QString GetFirstChars(const QString &fileName, int n);
// A preview for the debug log: the first 100,000 characters of a large file of at most 2 lines,
// the first 80 and last 20 lines of one of more than 100 lines, otherwise the first 100 lines.
QString GetFilePreviewText(const QString &fileName, qint64 lineCount);
// Whether the file can be written: "" on success, else the reason. A missing file is created holding
// one CR LF; an existing file keeps its content. Never raises.
QString GetFileWriteError(const QString &fileName);
// The line counter (UTxtFileLineCounter.h).
qint64 CountFileLines(const QString &fileName);
// Raises EInOutError when the file cannot be read.
qint64 GetFileSizeBytes(const QString &fileName);
// "1023 Bytes", "1.000 KB", "   1.000 MB" with the settings' decimal separator.
QString GetFileSizeText(const QString &fileName, const TFormatSettings &settings = DefaultFormatSettings());
QString FileSizeText(qint64 size, const TFormatSettings &settings = DefaultFormatSettings());
// The name without folder and (last) extension.
QString ExtractFileBaseName(const QString &fileName);
// The name without its trailing extension: "a.b.txt" gives "a.b"; a folder's point is no extension.
QString RemoveFileExt(const QString &name);
QDateTime GetFileModifiedTime(const QString &fileName);
// Creates or empties the file and writes the text and CR LF in UTF-8; nothing for an empty name.
// Raises EInOutError.
void WriteTextFile(const QString &text, const QString &fileName);
// The whole file as text, the encoding taken from its byte-order mark (UTF-8, or the Windows ANSI
// code page when the bytes are not UTF-8, without one); every line followed by CR LF.
// Raises EInOutError.
QString LoadTextFile(const QString &fileName);
// Creates every missing folder of the path; failures are ignored.
void ForceFolders(const QString &path);
// The message unchanged when it names the file (by its name without folder), else the file's
// name in front of it: a reader's message about a file the user must find.
QString MessageNamingFile(const QString &fileName, const QString &message);
