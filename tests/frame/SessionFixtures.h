/*
 * Lets tests build sessions from real option classes with plain text files as the source and
 * memory as the destination. The factory ties file extensions to convert types and registers the
 * option classes for each role. The source options create the comma reader and give it the file
 * name; the destination options create the memory writer and give it the field names, which they
 * also save to and load from the session's INI file. Two helpers write and read whole files.
 */
#pragma once
// Real session parts of a test kind, registered through a test factory the way the spreadsheet
// and table libraries register theirs: a comma-separated text source ("Test", ".tsf" one file,
// ".tsn" a folder) and a destination that keeps its rows in memory ("Memory").
#include "LoopFixtures.h"
#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UDestOptions.h"
#include "frame/UFileReader.h"
#include "frame/UFileSourceOptions.h"
#include "frame/UFolderChoiceOptions.h"
#include "frame/UIniHelpers.h"

#include <QFile>
#include <QTextStream>

namespace sessionfixtures {

// Comma-separated lines; the first line holds the column names.
class TCommaTextReader : public TFileReader {
public:
    // Loads the whole file, so later calls work on Rows alone. It leaves the index at 0, before
    // the first row: HasData is false until Next or GotoIndex moves to 1.
    void Open() override
    {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Can not open ") + FileName);
        Rows.clear();
        // Blank lines are dropped and do not count as rows; trimming each line below also removes
        // the carriage return of a CRLF ending.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // An empty file does not fail here: value(0) is then an empty string, which splits into
        // one column with an empty name.
        ColumnNames = lines.value(0).trimmed().split(QLatin1Char(','));
        for (int i = 1; i < lines.size(); ++i)
            Rows << lines[i].trimmed().split(QLatin1Char(','));
        FRowIndex = 0;
        FHasHeader = true;
    }
    // The limit is ignored; all rows are loaded.
    void OpenFirst(int rowLimit) override { Open(); }
    void Close() override {}
    void GotoIndex(int index) override { FRowIndex = index; }
    bool HasData() override { return FRowIndex >= 1 && FRowIndex <= Rows.size(); }
    void Next() override { ++FRowIndex; }
    // Needs HasData to be true, as at() does not accept an index outside the list. A line with too
    // few values is fine: value() gives an empty string for the missing column.
    QString GetCellValue(int column) override { return Rows.at(FRowIndex - 1).value(column); }
    int GetRowCount() override { return Rows.size(); }

    QList<QStringList> Rows;
};

class TCommaTextSourceOptions : public TFileSourceOptions {
public:
    std::unique_ptr<TDataReader> CreateDataReader() override { return std::make_unique<TCommaTextReader>(); }
    void ConfigDataReader() override
    {
        TFileSourceOptions::ConfigDataReader();
        // The unchecked cast relies on CreateDataReader making a TFileReader.
        static_cast<TFileReader *>(GetRawDataReader())->SetFileName(SourceFile);
    }
    // A workbook source names its sheet after the file; this lets a test do the same.
    QString GetSourceDescription() override { return TFileSourceOptions::GetSourceDescription() + DescriptionSuffix; }

    QString DescriptionSuffix;
};

// Keys "MemoryTable" and "MemoryFields" (names joined by "|"); the writer keeps the rows.
class TMemoryDestOptions : public TDestOptions {
public:
    void SaveToFile(const QString &fileName, const QString &section) override
    {
        TMyIniFile ini(fileName);
        ini.WriteString(section, QStringLiteral("MemoryTable"), Table);
        // A name must not contain "|": "a|b" would load as two fields.
        ini.WriteString(section, QStringLiteral("MemoryFields"), FieldNames.join(QLatin1Char('|')));
    }
    void LoadFromFile(const QString &fileName, const QString &section) override
    {
        const TMyIniFile ini = SessionIniFile(fileName);
        Table = ini.ReadString(section, QStringLiteral("MemoryTable"), QString());
        const QString fields = ini.ReadString(section, QStringLiteral("MemoryFields"), QString());
        ClearItems();
        // Splitting an empty string would give one field with an empty name instead of none.
        if (!fields.isEmpty())
            FieldNames = fields.split(QLatin1Char('|'));
    }
    bool IsEqual(const TDataConvertModel &other) const override
    {
        // The pointer cast gives null for options of another class, which then compare as unequal.
        const auto *dest = dynamic_cast<const TMemoryDestOptions *>(&other);
        return dest && Table == dest->Table && TDestOptions::IsEqual(other);
    }
    std::unique_ptr<TDataWriter> CreateDataWriter() override
    {
        return std::make_unique<loopfixtures::TMemoryWriter>(FieldNames);
    }
    // Passes the names on again, since FieldNames may have changed after the writer was created
    // with a copy of them.
    void ConfigDataWriter() override { Writer()->Fields = FieldNames; }
    QString GetDestDescription() override { return Table; }
    QString GetDestName() override { return Table; }
    void InitDefaultItems() override {}

    // The unchecked cast holds as long as CreateDataWriter makes a TMemoryWriter.
    loopfixtures::TMemoryWriter *Writer() { return static_cast<loopfixtures::TMemoryWriter *>(GetDataWriter()); }

    QString Table;
};

class TTestSessionFactory : public TConvertSessionObjectFactory {
public:
    // Virtual calls made from this constructor reach the overrides below; made from a base
    // constructor they would not.
    TTestSessionFactory() { RegisterAll(); }

protected:
    void RegisterFileExtensions() override
    {
        // The convert type named here must match a key in RegisterFileSettings: ".tsf" leads to
        // "TestToMemory" and so to its list name, dialog filter, extension and section.
        RegisterFileExtension(QStringLiteral(".tsf"), QStringLiteral("TestToMemory"));
        RegisterFileExtension(QStringLiteral(".tsn"), QStringLiteral("TestSetToMemory"));
    }
    void RegisterFileSettings() override
    {
        RegisterFileSetting(QStringLiteral("TestToMemory"),
                            {QStringLiteral("TestSessionList"), QStringLiteral("Test (*.tsf)|*.tsf"),
                             QStringLiteral("tsf"), QStringLiteral("Load")});
        RegisterFileSetting(QStringLiteral("TestSetToMemory"),
                            {QStringLiteral("TestNTo1SessionList"), QStringLiteral("Test set (*.tsn)|*.tsn"),
                             QStringLiteral("tsn"), QStringLiteral("Load")});
    }
    void RegisterDialogs() override {}
    void RegisterRoleClasses() override
    {
        // Each role names its class without the leading T, and the class type itself is registered
        // beside it; a new role needs both calls.
        RegisterSourceClass(QStringLiteral("Test"), QStringLiteral("SourceOptions"), QStringLiteral("CommaTextSourceOptions"));
        TRttiUtil::RegisterClassType<TCommaTextSourceOptions>();
        RegisterSourceClass(QStringLiteral("Test"), QStringLiteral("SourceSetChoiceOptions"), QStringLiteral("FolderChoiceOptions"));
        TRttiUtil::RegisterClassType<TFolderChoiceOptions>();
        RegisterDestClass(QStringLiteral("Memory"), QStringLiteral("DestOptions"), QStringLiteral("MemoryDestOptions"));
        TRttiUtil::RegisterClassType<TMemoryDestOptions>();
    }
};

// Replaces existing content and throws if the file cannot be opened, so a test does not go on
// without its input.
inline void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("cannot write ") + fileName);
    file.write(bytes);
}

// Returns empty bytes if the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
inline QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace sessionfixtures
