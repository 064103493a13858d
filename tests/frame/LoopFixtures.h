#pragma once
// Small real readers, writers, items and sessions for the record-loop and executor tests: a
// reader over rows held in memory that fails where it is told to, a writer that keeps what it
// stores (optionally in batches that the destination may refuse), and a session of such items.
#include "frame/IConvertItem.h"
#include "frame/IConvertSession.h"
#include "frame/UBadFileCreator.h"
#include "frame/UDataReader.h"
#include "frame/UDataWriter.h"
#include "frame/UPartRowDataReader.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogAppender.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace loopfixtures {

// Rows in memory; a value "!read" raises when read, as a damaged cell would.
class TMemoryReader : public TDataReader {
public:
    TMemoryReader(QStringList names, QList<QStringList> rows, QString badFileName)
        : Names(std::move(names)), Rows(std::move(rows)), BadFileName(std::move(badFileName))
    {
        FHasHeader = true;
    }

    void Open() override
    {
        ++OpenCount;
        FRowIndex = UnknownCount ? 1 : 0;
    }
    void Close() override { ++CloseCount; }
    void GotoIndex(int index) override
    {
        ++GotoCount;
        FRowIndex = index;
    }
    bool HasData() override { return FRowIndex >= 1 && FRowIndex <= Rows.size(); }
    void Next() override
    {
        if (OnNext)
            OnNext(FRowIndex);
        if (FRowIndex == FailNextAt)
            throw Exception(QStringLiteral("Lost the source"));
        ++FRowIndex;
    }
    QString GetFieldName(int column) override { return Names.at(column); }
    QString GetValue(int column) override
    {
        const QString &value = Rows.at(FRowIndex - 1).at(column);
        if (value == QLatin1String("!read"))
            throw Exception(QStringLiteral("Damaged cell"));
        return value;
    }
    int GetRowCount() override { return ReportedCount >= 0 ? ReportedCount : Rows.size(); }
    int GetFieldCount() override { return Names.size(); }
    bool IsRowCountUnknown() override { return UnknownCount; }
    QString GetSourceDescription() override { return QStringLiteral("From Memory: ") + BadFileName; }
    QString GetBadFileName() override { return BadFileName; }
    bool SourceDamaged() override { return Damaged; }

    QStringList Names;
    QList<QStringList> Rows;
    QString BadFileName;
    bool UnknownCount = false;
    int ReportedCount = -1;
    int FailNextAt = -1;
    // The reader says it went past damage that may have changed its values.
    bool Damaged = false;
    // Called with the row index before the reader moves past that row.
    std::function<void(int)> OnNext;
    int OpenCount = 0;
    int CloseCount = 0;
    int GotoCount = 0;
};

// Keeps every row it stores. A value "!set" is refused by SetValue, a first value "!write" by
// Write. With a batch size, rows are stored only at a flush (every BatchSize rows and at the end),
// and a row holding "!reject" is then refused by the destination after its Write had returned.
class TMemoryWriter : public TDataWriter {
public:
    explicit TMemoryWriter(QStringList fields) : Fields(std::move(fields)) {}

    QStringList GetFieldNames() override { return Fields; }
    QString GetDescription() override { return QStringLiteral("To Memory"); }
    QString TableLoadType() override { return LoadType; }
    void BeforeWork() override { ++BeforeWorkCount; }
    void AfterWork() override
    {
        ++AfterWorkCount;
        Flush();
        if (FailAfterWork)
            throw Exception(QStringLiteral("Commit failed"));
    }
    void BeginRecord() override { Current.clear(); }
    void SetValue(int index, const QString &value) override
    {
        if (value == QLatin1String("!set"))
            throw Exception(QStringLiteral("Value refused"));
        Current.append(value);
    }
    void Write() override
    {
        if (OnWrite)
            OnWrite(*this);
        if (!Current.isEmpty() && Current.first() == QLatin1String("!write"))
            throw Exception(QStringLiteral("Row refused"));
        if (BatchSize <= 0) {
            Stored.append(Current);
            return;
        }
        Pending.append({Current, CurrentPosition()});
        if (Pending.size() >= BatchSize)
            Flush();
    }
    bool NeedRowPosition() override { return BatchSize > 0; }
    void FlushPendingRows() override { Flush(); }

    // The destination is gone: the pending rows go back unconfirmed, and the Write that finds
    // out fails with EDestinationGone.
    [[noreturn]] void LoseDestination(const QString &message)
    {
        for (const auto &[values, position] : Pending)
            RejectRow({values, position.Text(), message, true, position.RecordIndex});
        Pending.clear();
        throw EDestinationGone(message);
    }

    void Flush()
    {
        for (const auto &[values, position] : Pending) {
            if (values.contains(QStringLiteral("!reject")))
                RejectRow({values, position.Text(), QStringLiteral("Duplicate entry"), false, position.RecordIndex});
            else
                Stored.append(values);
        }
        Pending.clear();
    }

    QStringList Fields;
    QStringList Current;
    QList<QStringList> Stored;
    QList<std::pair<QStringList, TRowPosition>> Pending;
    int BatchSize = 0;
    QString LoadType;  // as a table writer's; empty as a file writer's
    int BeforeWorkCount = 0;
    int AfterWorkCount = 0;
    bool FailAfterWork = false;
    std::function<void(TMemoryWriter &)> OnWrite;
};

// A convert item over one reader and one writer, with an optional row window.
class TMemoryItem : public IConvertItem {
public:
    void Prepare() override
    {
        if (!PrepareError.isEmpty())
            throw Exception(PrepareError);
        Window.reset();
        if (LoadRows >= 0)
            Window = std::make_unique<TPartRowDataReader>(Reader, LoadRows, SkipRows + 1);
    }
    void DoAfterDataReaderOpen() override { BadFile.Init(GetDataReader()); }
    TDataReader *GetDataReader() override { return Window ? static_cast<TDataReader *>(Window.get()) : Reader; }
    TDataWriter *GetDataWriter() override { return Writer; }
    TBadFileCreator *GetBadFileCreator() override { return &BadFile; }
    int GetErrorsToAllow() override { return ErrorsToAllow; }
    bool IsDestInSet() override { return InSet; }
    bool IsDestFirstItem() override { return FirstItem; }
    bool IsDestLastItem() override { return LastItem; }

    TDataReader *Reader = nullptr;
    TDataWriter *Writer = nullptr;
    TBadFileCreator BadFile;
    std::unique_ptr<TPartRowDataReader> Window;
    int LoadRows = -1;  // -1: all rows
    int SkipRows = 0;
    int ErrorsToAllow = 0;
    bool InSet = false;
    bool FirstItem = false;
    bool LastItem = false;
    QString PrepareError;
};

// A session of items that all write into one writer (a folder into one table when InSet).
class TMemorySession : public IConvertSession {
public:
    explicit TMemorySession(QStringList fields) : Writer(std::move(fields)) {}

    TMemoryReader &AddItem(const QString &name, QList<QStringList> rows)
    {
        Names.append(name);
        Readers.push_back(std::make_unique<TMemoryReader>(Writer.Fields, std::move(rows),
                                                          QDir::temp().filePath(name + QStringLiteral("_bad.csv"))));
        return *Readers.back();
    }

    int GetItemCount() override { return Names.size(); }
    void ConfigOne(int index) override
    {
        Current = index;
        if (ConfigErrors.contains(index))
            throw Exception(QStringLiteral("Cannot open item ") + QString::number(index));
        Item.Reader = Readers[index].get();
        Item.Writer = WriterOverride ? WriterOverride : &Writer;
        Item.InSet = InSet;
        Item.FirstItem = index == 0;
        Item.LastItem = index == Names.size() - 1;
        Item.PrepareError = PrepareErrors.contains(index) ? QStringLiteral("I/O error 32 ") : QString();
    }
    bool NeedConvertData() override { return true; }
    void AfterConvertOne(int index) override { Converted.append(index); }
    IConvertItem *GetConvertItem() override { return &Item; }
    void WriteToFile(const QString &fileName) override
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot write ") + fileName);
        file.write("[Load]\r\nConvertType=ExcelSetToTable\r\n");
    }
    QString GetDefaultExt() override { return QStringLiteral("xlf"); }
    QString GetSourceType() override { return QStringLiteral("ExcelSet"); }
    QString GetSourceDescription() override { return Names.value(Current); }
    QString GetSourceItemName() override { return Names.value(Current); }
    QString GetSourceFile() override { return QStringLiteral("/in/") + Names.value(Current); }
    bool IsFolderRun() override { return FolderRun; }
    bool MovesImportedFiles() override { return FolderRun && MovesFiles; }
    QString GetDestItemName() override { return QStringLiteral("orders"); }
    int HandleConvertedItems(const QStringList &succeeded) override
    {
        Handled = succeeded;
        return 0;
    }

    QStringList Names;
    std::vector<std::unique_ptr<TMemoryReader>> Readers;
    TMemoryWriter Writer;
    // Written into instead of Writer when set.
    TDataWriter *WriterOverride = nullptr;
    TMemoryItem Item;
    bool InSet = false;
    bool FolderRun = false;
    // A folder run that moves the workbooks it imported whole.
    bool MovesFiles = true;
    int Current = -1;
    QSet<int> ConfigErrors;
    QSet<int> PrepareErrors;
    QList<int> Converted;
    QStringList Handled;
};

// Collects what reaches the "Global" logger while it lives.
class TLogCapture : public TLogAppender {
public:
    TLogCapture() { TLog::GetGlobalLogger()->AddAppender(this); }
    ~TLogCapture() override { TLog::GetGlobalLogger()->RemoveAppender(this); }
    void Append(const QString &text) override { Lines.append(text); }

    int Count(const QString &prefix) const
    {
        int count = 0;
        for (const QString &line : Lines)
            count += line.startsWith(prefix) ? 1 : 0;
        return count;
    }

    QStringList Lines;
};

// Rows "1".."n" of two columns: the row number and a text.
inline QList<QStringList> NumberedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i), QStringLiteral("r") + QString::number(i)});
    return rows;
}

}  // namespace loopfixtures
