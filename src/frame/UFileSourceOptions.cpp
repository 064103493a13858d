/*
 * Keeps the settings of a file source and fetches the file when it comes from a URL. LoadFromFile
 * reads the path and the URL and may call DownloadSource at once, which writes to the path just
 * read. Path changes made through SetSourceFile keep SourceName and ItemName in step with
 * SourceFile. For reading, ConfigDataReader passes the file-name column choices to the reader, and
 * IndexOfColumn and InitTableStruct work on the resulting columns.
 */
#include "frame/UFileSourceOptions.h"

#include "frame/UApp.h"
#include "frame/UFileDownloader.h"
#include "frame/UFileReader.h"
#include "frame/UIniHelpers.h"
#include "frame/UMockProgressMonitor.h"
#include "frame/UTableStruct.h"
#include "frame/base/ULog.h"
#include "frame/base/URttiUtil.h"

#include <QFileInfo>

void TFileSourceOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TSourceOptions::SaveToFile(fileName, section);
    TMyIniFile ini(fileName);
    // In a set the item's file is whichever workbook was read last, no setting of the session: the
    // key keeps the text the session file gave it.
    const bool keepLoaded = SetType != QStringLiteral("SetType1To1") && FLoadedSourceFile.has_value();
    // A set loaded with "a.xlsx" that has since read "b.xlsx" still saves "a.xlsx"; options that
    // were never loaded save the current SourceFile.
    ini.WriteString(section, QStringLiteral("SourceFile"), keepLoaded ? *FLoadedSourceFile : SourceFile);
    ini.WriteString(section, QStringLiteral("SourceUrl"), SourceUrl);
}

void TFileSourceOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    TSourceOptions::LoadFromFile(fileName, section);
    const TMyIniFile ini = SessionIniFile(fileName);
    SetSourceFile(ini.ReadString(section, QStringLiteral("SourceFile"), QString()));
    if (SourceFile.isEmpty())
        SetSourceFile(ini.ReadString(section, QStringLiteral("DataFile"), QString()));
    // Recorded after the fallback, so a path found under "DataFile" is saved again under
    // "SourceFile".
    FLoadedSourceFile = SourceFile;
    SourceUrl = ini.ReadString(section, QStringLiteral("SourceUrl"), QString());
    // Runs last because the download needs both SourceUrl and SourceFile.
    if (!SourceUrl.isEmpty() && (!TApp::IsGUI() || !QFileInfo::exists(SourceFile)))
        DownloadSource();
}

bool TFileSourceOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *source = dynamic_cast<const TFileSourceOptions *>(&other);
    if (!source)
        return false;
    // In a set the current file changes from item to item, so it says nothing about equality. For
    // a single file with a URL, the URL decides and the local path is ignored.
    if (SetType == QStringLiteral("SetType1To1")) {
        if (!SourceUrl.isEmpty()) {
            if (SourceUrl != source->SourceUrl)
                return false;
        } else if (SourceFile != source->SourceFile) {
            return false;
        }
    }
    return TSourceOptions::IsEqual(other);
}

void TFileSourceOptions::ConfigDataReader()
{
    auto *reader = TRttiUtil::Cast<TFileReader>(GetRawDataReader());
    // The reader's field count, names and values depend on these two flags.
    reader->AddFileNameColumn = AddFileNameColumn;
    reader->FileNameWithoutExt = FileNameWithoutExt;
}

void TFileSourceOptions::CheckSelectedColumns() {}

int TFileSourceOptions::IndexOfColumn(const QString &name)
{
    // The reader adds the file-name column after the sheet's last one.
    if (AddFileNameColumn && !OriginNames.isEmpty() && name.compare(TFileReader::FileNameColumnName, Qt::CaseInsensitive) == 0)
        return int(OriginNames.size()) - 1;
    return TSourceOptions::IndexOfColumn(name);
}

void TFileSourceOptions::InitTableStruct()
{
    // The selection comes first because the structure takes its field names from the selected
    // columns, and the sample is read for those fields.
    SelectAllColumns();
    TableStruct->SetFieldNames(GetSelectedColumnNames());
    TableStruct->ReadSourceSampleForFieldTypes(SampleRows);
}

QString TFileSourceOptions::GetSourceDescription()
{
    return SourceUrl.isEmpty() ? SourceFile : SourceUrl;
}

QString TFileSourceOptions::GetSourceName()
{
    return QFileInfo(SourceFile).fileName();
}

void TFileSourceOptions::SetSource(const QString &source)
{
    SetSourceFile(source);
}

void TFileSourceOptions::SetParam(const QString &key, const QString &value)
{
    if (key.compare(QStringLiteral("url"), Qt::CaseInsensitive) == 0)
        SourceUrl = value;
}

QString TFileSourceOptions::GetParam(const QString &key)
{
    if (key.compare(QStringLiteral("url"), Qt::CaseInsensitive) == 0)
        return SourceUrl;
    if (key.compare(QStringLiteral("datafile"), Qt::CaseInsensitive) == 0)
        return SourceFile;
    return QString();
}

QString TFileSourceOptions::GetSourceFile()
{
    return SourceFile;
}

void TFileSourceOptions::SetSourceFile(const QString &fileName)
{
    SourceFile = fileName;
    // The base name: folder and the last extension removed ("orders.2024.xlsx" gives "orders.2024").
    SourceName = QFileInfo(fileName).completeBaseName();
    ItemName = SourceName;
}

void TFileSourceOptions::DownloadSource()
{
    TLogger *log = TLog::GetCmdLineLogger();
    log->Info(QStringLiteral("Start download"));
    log->Info(QStringLiteral("From ") + SourceUrl);
    log->Info(QStringLiteral("To ") + SourceFile);
    bool failed = false;
    QString failure;
    {
        // The monitor is declared before the downloader, so it is destroyed after it and the
        // downloader's pointer stays valid throughout.
        TMockProgressMonitor monitor;
        TFileDownloader downloader;
        downloader.SetProgressMonitor(&monitor);
        try {
            downloader.Download(SourceUrl, SourceFile);
        } catch (const std::exception &e) {
            // The failure is held back so that "End download" is logged in both cases before the
            // exception is raised.
            failed = true;
            failure = QString::fromUtf8(e.what());
        }
    }
    log->Info(QStringLiteral("End download"));
    if (failed)
        throw Exception(QStringLiteral("Download exception: ") + failure);
}
