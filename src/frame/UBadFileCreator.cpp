/*
 * Writes rejected rows through a text writer that is opened by the first row to arrive. Init must
 * come first, since it supplies the reader, the file name and the column count that bounds both
 * write methods. WriteRow and WriteValues then open on demand, and EndCreate closes the file and
 * removes it if FHasRows is still false. Standard exceptions from opening, writing and closing end
 * in the debug log.
 */
#include "frame/UBadFileCreator.h"

#include "frame/UDataReader.h"
#include "frame/UFileHelpers.h"
#include "frame/UIterativeConverter.h"
#include "frame/UTxtWriter.h"
#include "frame/base/UFileUtil.h"
#include "frame/base/ULog.h"

#include <QFile>
#include <QFileInfo>

namespace {
void Debug(const QString &text)
{
    TLog::GetGlobalLogger()->Debug(text);
}
}  // namespace

TBadFileCreator::TBadFileCreator()
    : FWriter(std::make_unique<TTxtWriter>())
{
    FWriter->SetEncoding(QStringLiteral("UTF-8 + BOM"));
}

TBadFileCreator::~TBadFileCreator()
{
    // An exception leaving a destructor would end the process; Close handles std::exception
    // itself, and this stops any other type.
    try {
        Close();
    } catch (...) {
    }
}

void TBadFileCreator::Init(TDataReader *reader)
{
    // The reader is borrowed, so it must outlive the last WriteRow.
    FReader = reader;
    FFileName = reader->GetBadFileName();
    FWriter->SetDelimiter(QStringLiteral(","));
    FWriter->SetQuoteChar(QLatin1Char('"'));
    FWriter->SetWriteHeader(reader->GetHasHeader());
    QStringList names;
    const int fieldCount = reader->GetFieldCount();
    names.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i)
        names.append(reader->GetFieldName(i));
    FWriter->SetFieldNames(names);
    FWriter->SetSourceFieldNames(names);
    FColumnCount = names.size();
}

void TBadFileCreator::StartCreate()
{
    FHasRows = false;
}

void TBadFileCreator::ResolvePath()
{
    // The check creates a missing file; it is removed again so that opening does not keep it
    // as an earlier generation (".bak").
    const bool existed = QFile::exists(FFileName);
    const QString problem = GetFileWriteError(FFileName);
    if (problem.isEmpty()) {
        if (!existed)
            QFile::remove(FFileName);
        return;
    }
    // Only the folder changes. FFileName is overwritten, so GetFileName and the removal in
    // EndCreate follow the file to its new place.
    FFileName = RondeloDocumentsFolder() + QLatin1Char('/') + QFileInfo(FFileName).fileName();
}

void TBadFileCreator::OpenFile()
{
    // Both write methods call this for every row; only the first successful call does the work.
    if (FIsOpen)
        return;
    FHasRows = false;
    try {
        ResolvePath();
        FWriter->SetFileName(FFileName);
        FWriter->BeforeWork();
        // Set only after BeforeWork succeeds, so a failed opening is tried again at the next row.
        FIsOpen = true;
    } catch (const std::exception &error) {
        Debug(QStringLiteral("Create bad file error: ") + ErrorMessageOf(error));
    }
}

void TBadFileCreator::WriteRow()
{
    OpenFile();
    try {
        FWriter->BeginRecord();
        for (int i = 0; i < FColumnCount; ++i)
            FWriter->SetValue(i, FReader->GetValue(i));
        FWriter->Write();
        FHasRows = true;
    } catch (const std::exception &error) {
        Debug(QStringLiteral("Write bad file error: ") + ErrorMessageOf(error));
    }
}

void TBadFileCreator::WriteValues(const QStringList &values)
{
    OpenFile();
    try {
        FWriter->BeginRecord();
        // A short row is padded and a long one cut: with three columns and two values, the third
        // column gets an empty string.
        for (int i = 0; i < FColumnCount; ++i)
            FWriter->SetValue(i, i < values.size() ? values[i] : QString());
        FWriter->Write();
        FHasRows = true;
    } catch (const std::exception &error) {
        Debug(QStringLiteral("Write bad file error: ") + ErrorMessageOf(error));
    }
}

void TBadFileCreator::Close()
{
    if (!FIsOpen)
        return;
    // Cleared before AfterWork, so a close that throws is not repeated by the destructor.
    FIsOpen = false;
    try {
        FWriter->AfterWork();
    } catch (const std::exception &error) {
        Debug(QStringLiteral("Close bad file error: ") + ErrorMessageOf(error));
    }
}

void TBadFileCreator::EndCreate()
{
    Close();
    if (!FHasRows && !FFileName.isEmpty())
        QFile::remove(FFileName);
}
