#pragma once
// Workbooks written at test time by other programs (openpyxl for .xlsx, xlwt for .xls), and an
// OLE DB provider over tables held in memory that a test registers under a provider name.
#include "spreadsheet/UOleDbProvider.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QVariant>
#include <gtest/gtest.h>

#include <stdexcept>

namespace workbookfixtures {

// A sheet's rows; a QVariant() cell is left unwritten, an empty row stays empty.
struct TSheetSpec {
    QString Name;
    QList<QVariantList> Rows;
};

inline bool CanWriteWorkbooks()
{
    static const bool can = testenv::pythonHasModule(QStringLiteral("openpyxl")) &&
                            testenv::pythonHasModule(QStringLiteral("xlwt"));
    return can;
}

#define REQUIRE_WORKBOOK_WRITERS()                                                     \
    if (!workbookfixtures::CanWriteWorkbooks()) {                                      \
        if (testenv::underCi()) FAIL() << "python3-openpyxl and python3-xlwt needed";  \
        GTEST_SKIP() << "python3-openpyxl and python3-xlwt needed";                    \
    }

// Writes the workbook (the format follows the extension); raises when the writer fails.
inline void WriteWorkbook(const QString &path, const QList<TSheetSpec> &sheets)
{
    QJsonArray sheetArray;
    for (const TSheetSpec &sheet : sheets) {
        QJsonArray rows;
        for (const QVariantList &row : sheet.Rows)
            rows.append(QJsonArray::fromVariantList(row));
        sheetArray.append(QJsonObject{{QStringLiteral("name"), sheet.Name}, {QStringLiteral("rows"), rows}});
    }
    const QJsonObject spec{{QStringLiteral("path"), path}, {QStringLiteral("sheets"), sheetArray}};
    QProcess python;
    python.start(testenv::systemPython(),
                 {testenv::testDataDir() + QStringLiteral("/spreadsheet/source/make_workbook.py")});
    python.write(QJsonDocument(spec).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        throw std::runtime_error("workbook writer failed: " + python.readAllStandardError().toStdString());
}

// Tables of an in-memory "workbook" as an OLE DB provider lists them.
struct TMemoryTable {
    QString Name;
    QString Type = QStringLiteral("TABLE");
    QList<QVariantList> Rows;
};

class TMemoryRecordSet : public TOleDbRecordSet {
public:
    explicit TMemoryRecordSet(QList<QVariantList> rows) : FRows(std::move(rows))
    {
        for (const QVariantList &row : FRows)
            FFields = std::max(FFields, int(row.size()));
    }
    int RecordCount() const override { return FRows.size(); }
    int FieldCount() const override { return FFields; }
    QVariant Value(int record, int field) const override { return FRows.at(record - 1).value(field); }

private:
    QList<QVariantList> FRows;
    int FFields = 0;
};

// Answers the three query shapes the workbook object sends; an unknown table is an error.
class TMemoryConnection : public TOleDbConnection {
public:
    explicit TMemoryConnection(QList<TMemoryTable> tables) : FTables(std::move(tables)) {}

    QList<TOleDbTableInfo> Tables() override
    {
        QList<TOleDbTableInfo> infos;
        for (const TMemoryTable &table : FTables)
            infos.append({table.Name, table.Type});
        return infos;
    }

    std::unique_ptr<TOleDbRecordSet> Execute(const QString &sql) override
    {
        static const QRegularExpression shape(QStringLiteral("^select (count\\(1\\)|top 1 \\*|\\*) from \\[(.*)\\]$"));
        const QRegularExpressionMatch match = shape.match(sql);
        if (!match.hasMatch())
            throw std::runtime_error("unexpected query " + sql.toStdString());
        const TMemoryTable *table = nullptr;
        for (const TMemoryTable &candidate : FTables)
            if (candidate.Name == match.captured(2))
                table = &candidate;
        if (!table)
            throw std::runtime_error("no table " + match.captured(2).toStdString());
        Queries.append(sql);
        if (match.captured(1) == QLatin1String("count(1)"))
            return std::make_unique<TMemoryRecordSet>(QList<QVariantList>{{int(table->Rows.size())}});
        if (match.captured(1) == QLatin1String("top 1 *"))
            return std::make_unique<TMemoryRecordSet>(table->Rows.mid(0, 1));
        return std::make_unique<TMemoryRecordSet>(table->Rows);
    }

    QStringList Queries;

private:
    QList<TMemoryTable> FTables;
};

// Registers a provider serving the tables while it lives; remembers the connection strings parts.
class TScopedMemoryProvider {
public:
    TScopedMemoryProvider(QString name, QList<TMemoryTable> tables) : FName(std::move(name))
    {
        TOleDbProviders::Register(FName, [this, tables](const TOleDbConnectionString &parts) {
            Connected.append(parts.DataSource);
            return std::make_unique<TMemoryConnection>(tables);
        });
    }
    ~TScopedMemoryProvider() { TOleDbProviders::Register(FName, nullptr); }

    QStringList Connected;

private:
    QString FName;
};

}  // namespace workbookfixtures
