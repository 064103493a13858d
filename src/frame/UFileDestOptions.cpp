/*
 * Joins the file options, the export model of the file format and the mapped fields into one
 * destination. Saving and loading pass the same ini section to both models and add the field list
 * as one packed text. For a run, the export model prepares a writer, receives the fields, finishes
 * the writer and hands it over to the base class, which keeps it until it is freed.
 */
#include "frame/UFileDestOptions.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UDateFormatMatcher.h"
#include "frame/UDestFileOptions.h"
#include "frame/UFileExportOptions.h"
#include "frame/UFileWriter.h"
#include "frame/UIniHelpers.h"
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"

#include <QFileInfo>

TFileDestOptions::TFileDestOptions(const QString &destType, TConvertSessionObjectFactory &factory)
    : TFileDestOptions(destType, factory.NewFileExportOptions(destType))
{
}

TFileDestOptions::TFileDestOptions(const QString &destType, std::unique_ptr<TFileExportOptions> exportOptions)
    : FDestType(destType), FFileOptions(std::make_unique<TDestFileOptions>()),
      FExportOptions(std::move(exportOptions))
{
    // Checked before the next statement uses the model, so a type without an export model fails
    // with its name in the message.
    if (!FExportOptions)
        throw Exception(QStringLiteral("TFileDestOptions: no export model for ") + destType);
    // Replaces the base matcher, which enables no field, with the one suited to this format.
    DateFormatMatcher = FExportOptions->NewDateFormatMatcher();
}

TFileDestOptions::~TFileDestOptions()
{
    // The matcher refers to the export model.
    DateFormatMatcher.reset();
}

QString TFileDestOptions::GetDestFile() const
{
    return FFileOptions->DestFile;
}

void TFileDestOptions::SetDestFile(const QString &fileName)
{
    FFileOptions->DestFile = fileName;
}

QString TFileDestOptions::GetEncoding() const
{
    return FFileOptions->Encoding;
}

void TFileDestOptions::SetEncoding(const QString &encoding)
{
    FFileOptions->Encoding = encoding;
}

QString TFileDestOptions::FieldListText() const
{
    QStringList entries;
    // Field "due" with format "yyyy" and null text "NA" becomes "due**yyyy*NA"; the double star
    // leaves the second part empty.
    for (int i = 0; i < GetItemCount(); ++i)
        entries << GetFieldName(i) + QStringLiteral("**") + GetDateFormat(i) + QLatin1Char('*') + GetNullValue(i);
    return entries.join(QLatin1Char('|'));
}

void TFileDestOptions::ParseFieldList(const QString &text)
{
    ClearItems();
    // Splitting an empty text would still give one empty entry, which has fewer than four parts
    // and would raise the error below. Returning here makes an empty text mean no fields.
    if (text.isEmpty())
        return;
    for (const QString &entry : text.split(QLatin1Char('|'))) {
        // "due**yyyy*NA" splits into "due", "", "yyyy" and "NA", so the format is at index 2 and
        // the null text at 3.
        const QStringList parts = entry.split(QLatin1Char('*'));
        if (parts.size() < 4)
            throw Exception(QStringLiteral("TFileDestOptions.LoadFromFile, Parse Fields Error."));
        TDestItemInfo item;
        item.FieldName = parts[0];
        item.DateFormat = parts[2];
        item.NullValue = parts[3];
        // Added as a loaded item, so the stored format is kept without asking the matcher.
        AddLoadedItem(item);
    }
}

void TFileDestOptions::SaveToFile(const QString &fileName, const QString &section)
{
    FFileOptions->SaveToFile(fileName, section);
    FExportOptions->SaveToFile(fileName, section);
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("Fields"), FieldListText());
}

void TFileDestOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    FFileOptions->LoadFromFile(fileName, section);
    FExportOptions->LoadFromFile(fileName, section);
    const TMyIniFile ini = SessionIniFile(fileName);
    ParseFieldList(ini.ReadString(section, QStringLiteral("Fields"), QString()));
}

bool TFileDestOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *dest = dynamic_cast<const TFileDestOptions *>(&other);
    // The export models are compared by their own IsEqual, and the base class then compares the
    // fields.
    return dest && FFileOptions->IsEqual(*dest->FFileOptions) && FExportOptions->IsEqual(*dest->FExportOptions) &&
           TDestOptions::IsEqual(other);
}

std::unique_ptr<TDataWriter> TFileDestOptions::CreateDataWriter()
{
    // The export model is given the current file before it prepares the writer.
    FExportOptions->DestFile = GetDestFile();
    FExportOptions->PrepareWriter();
    TFileWriter *writer = FExportOptions->GetWriter();
    if (!writer)
        throw Exception(QStringLiteral("TFileDestOptions: the export model of %1 made no writer for %2")
                            .arg(FDestType, GetDestFile()));
    // File name, encoding and fields are all set before FinishWriter completes the setup.
    writer->SetFileName(GetDestFile());
    writer->SetEncoding(GetEncoding());
    FExportOptions->SetDestItems(*this);
    FExportOptions->FinishWriter();
    // Ownership leaves the export model here; GetDataWriter stores the result in DataWriter.
    return FExportOptions->ReleaseWriter();
}

void TFileDestOptions::FreeDataWriter()
{
    // Drops the writer already handed over, then lets the export model free what it may still
    // hold.
    TDestOptions::FreeDataWriter();
    FExportOptions->FreeDataWriter();
}

void TFileDestOptions::ConfigDataWriter()
{
    // A new run writes through a writer prepared for the current file and fields.
    FreeDataWriter();
    // The writer was just dropped, so this call makes a new one and keeps it for the run.
    GetDataWriter();
}

QString TFileDestOptions::GetDestDescription()
{
    return QStringLiteral("File: ") + GetDestFile() + QLatin1Char(' ') + FExportOptions->GetDescription();
}

QString TFileDestOptions::GetDestName()
{
    // For "/data/out.csv" this gives "out.csv".
    return QFileInfo(GetDestFile()).fileName();
}
