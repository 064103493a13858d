/*
 * Holds the table structure and the prepared writer of a file export. SetDestItems fills the
 * structure from the destination options, and the model owns the writer until ReleaseWriter hands
 * it over or FreeDataWriter destroys it.
 */
#include "frame/UFileExportOptions.h"

#include "frame/UDestOptions.h"
#include "frame/UFileDateFormatMatcher.h"
#include "frame/UFileWriter.h"
#include "frame/UTableStruct.h"

TFileExportOptions::TFileExportOptions() : FTableStruct(std::make_unique<TTableStruct>())
{
    // Files take the plain parser's notation.
    FTableStruct->SetDBType(QString());
}

TFileExportOptions::~TFileExportOptions() = default;

bool TFileExportOptions::IsEqual(const TDataConvertModel &other) const
{
    // Compares the type alone, as this base has no stored keys to compare.
    return dynamic_cast<const TFileExportOptions *>(&other) != nullptr;
}

void TFileExportOptions::SetDestItems(const TDestOptions &dest)
{
    FTableStruct->FieldNames = dest.FieldNames;
    FTableStruct->DateFormats = dest.DateFormats;
    FTableStruct->NullValues = dest.NullValues;
    FlaggedNames = dest.FlaggedNames;
    InSet = dest.InSet;
}

std::unique_ptr<TDateFormatMatcher> TFileExportOptions::NewDateFormatMatcher()
{
    return std::make_unique<TFileDateFormatMatcher>(*this);
}

void TFileExportOptions::FreeDataWriter()
{
    FWriter.reset();
}

std::unique_ptr<TFileWriter> TFileExportOptions::ReleaseWriter()
{
    // Moving leaves FWriter null, so GetWriter then answers null.
    return std::move(FWriter);
}
