// Flat-file writers: bytes of every encoding, quoting, the header line, the ".bak" generation
// and date-time tags in file names.
#include "frame/UTableStruct.h"
#include "frame/UTxtWriter.h"
#include "frame/base/UException.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. That ends this helper,
// not the calling test. The bytes are flushed when the local QFile is destroyed.
void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class FlatFileWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is written to a
        // bad path.
        ASSERT_TRUE(Folder.isValid());
        Writer.SetDelimiter(QStringLiteral(","));
        Writer.SetQuoteChar(QLatin1Char('"'));
        Writer.SetFieldNames({QStringLiteral("a"), QStringLiteral("b")});
    }

    // One complete run in the order the writer is driven: BeforeWork, then BeginRecord, SetValue
    // by column index and Write for each row, then AfterWork. Tests read the file after AfterWork
    // has ended the run.
    void WriteRows(const QList<QStringList> &rows)
    {
        Writer.BeforeWork();
        for (const QStringList &row : rows) {
            Writer.BeginRecord();
            for (int i = 0; i < row.size(); ++i)
                Writer.SetValue(i, row[i]);
            Writer.Write();
        }
        Writer.AfterWork();
    }

    // Declared before Writer, so the folder is removed after the writer has been destroyed.
    QTemporaryDir Folder;
    TTxtWriter Writer;
};

}  // namespace

TEST_F(FlatFileWriter, EveryEncodingWritesItsMarkAndBytes)
{
    struct Case {
        const char *Encoding;
        // The two UTF-16 cases give a length because their literals contain zero bytes, where the
        // plain constructor would stop. The row has 10 characters, so 2 bytes of mark plus 10
        // times 2 make 22.
        QByteArray Bytes;
    };
    // One row: "é€" and "x".
    const Case cases[] = {
        {"ANSI", QByteArray("\"\xE9\x80\",\"x\"\r\n")},
        {"ansi", QByteArray("\"\xE9\x80\",\"x\"\r\n")},
        {"UTF-8", QByteArray("\"\xC3\xA9\xE2\x82\xAC\",\"x\"\r\n")},
        {"", QByteArray("\"\xC3\xA9\xE2\x82\xAC\",\"x\"\r\n")},
        {"utf-8 + bom", QByteArray("\xEF\xBB\xBF\"\xC3\xA9\xE2\x82\xAC\",\"x\"\r\n")},
        {"Unicode", QByteArray("\xFF\xFE\"\0\xE9\0\xAC\x20\"\0,\0\"\0x\0\"\0\r\0\n\0", 22)},
        {"Unicode Big Endian", QByteArray("\xFE\xFF\0\"\0\xE9\x20\xAC\0\"\0,\0\"\0x\0\"\0\r\0\n", 22)},
    };
    // Encoding names match in either case, and an empty name gives UTF-8 without a mark.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Encoding);
        const QString fileName = Folder.filePath(QStringLiteral("out.txt"));
        Writer.SetEncoding(QString::fromLatin1(c.Encoding));
        Writer.SetFileName(fileName);
        WriteRows({{QStringLiteral("é€"), QStringLiteral("x")}});
        EXPECT_EQ(ReadAll(fileName), c.Bytes);
    }
}

TEST_F(FlatFileWriter, ValuesAndHeaderNamesAreQuotedAndFlattened)
{
    struct Case {
        QString Value;
        QByteArray Written;
    };
    // A quote is doubled, CR LF becomes one space, a lone LF vanishes, and a null string is
    // written as an empty quoted value.
    const Case cases[] = {
        {QStringLiteral("a\"b\r\nc"), "\"a\"\"b c\""},
        {QStringLiteral("line\nbreak"), "\"linebreak\""},
        {QStringLiteral("12"), "\"12\""},
        {QString(), "\"\""},
    };
    TTableStruct source;
    source.FieldNames = {QStringLiteral("a"), QStringLiteral("b")};
    // Makes the first column an integer, to show that "12" is quoted whatever the field type.
    source.FieldTypes.insert(QStringLiteral("a"), TFieldType::ftInteger);
    Writer.InitBySourceTableStruct(source);
    Writer.SetWriteHeader(true);
    // Set after InitBySourceTableStruct, so the header line shows these names and not the source's
    // a and b. They go through the same quoting and flattening as values.
    Writer.SetFieldNames({QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines")});
    Writer.SetEncoding(QStringLiteral("UTF-8"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        const QString fileName = Folder.filePath(QStringLiteral("q.csv"));
        Writer.SetFileName(fileName);
        WriteRows({{c.Value, QStringLiteral("z")}});
        EXPECT_EQ(ReadAll(fileName), QByteArray("\"say \"\"hi\"\"\",\"two lines\"\r\n") + c.Written + ",\"z\"\r\n");
    }
}

TEST_F(FlatFileWriter, AnEarlierFileBecomesTheOnlyBackup)
{
    const QString fileName = Folder.filePath(QStringLiteral("out.csv"));
    WriteFile(fileName, "previous");
    // With a backup already present, the run has to replace it: "previous" moves into the .bak and
    // "older" is gone.
    WriteFile(fileName + QStringLiteral(".bak"), "older");
    Writer.SetFileName(fileName);
    WriteRows({{QStringLiteral("1"), QStringLiteral("2")}});
    EXPECT_EQ(ReadAll(fileName), QByteArray("\"1\",\"2\"\r\n"));
    EXPECT_EQ(ReadAll(fileName + QStringLiteral(".bak")), QByteArray("previous"));
}

TEST_F(FlatFileWriter, DateTimeTagsNameTheFileAndItsBackup)
{
    const QString year = QString::number(QDate::currentDate().year());
    const QString expanded = Folder.filePath(QStringLiteral("sub/out_") + year + QStringLiteral(".csv"));
    // The test does not create "sub", so the writer has to. The tag is already expanded when the
    // name is set, before any run.
    Writer.SetFileName(Folder.filePath(QStringLiteral("sub/out_#YYYY#.csv")));
    EXPECT_EQ(Writer.ExpandedFileName, expanded);
    EXPECT_EQ(Writer.GetDescription(), QStringLiteral("To File: ") + expanded);
    WriteRows({{QStringLiteral("1"), QStringLiteral("2")}});
    // The second run finds the first run's file under the expanded name and moves it to that name
    // plus .bak.
    WriteRows({{QStringLiteral("3"), QStringLiteral("4")}});
    EXPECT_EQ(ReadAll(expanded), QByteArray("\"3\",\"4\"\r\n"));
    EXPECT_EQ(ReadAll(expanded + QStringLiteral(".bak")), QByteArray("\"1\",\"2\"\r\n"));
}

TEST_F(FlatFileWriter, FileThatCannotBeCreatedRaises)
{
    const QString blocker = Folder.filePath(QStringLiteral("plain"));
    // A plain file stands where a folder is needed, so creation fails whatever rights the account
    // has.
    WriteFile(blocker, "x");
    Writer.SetFileName(blocker + QStringLiteral("/out.csv"));
    // The error comes from BeforeWork, before any record is begun.
    EXPECT_THROW(Writer.BeforeWork(), EInOutError);
}
