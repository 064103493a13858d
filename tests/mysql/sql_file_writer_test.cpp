// The SQL-file writer: the file written for a session, replayed into an empty copy of the table,
// gives the rows the table writer stores, under the default SQL mode and NO_BACKSLASH_ESCAPES;
// encodings, and rows that the chosen encoding cannot hold.
#include "WriterFixtures.h"

#include "mysql/UMysqlWriter.h"
#include "mysql/USqlWriter.h"
#include "mysql/UUniSqlExecutor.h"

#include <QFile>
#include <QTemporaryDir>

using namespace writertest;

namespace {

// Decodes the literal as UTF-8 explicitly, so accents, Chinese characters and emoji in the
// expected values do not depend on a default conversion from char.
QString Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Reads the raw bytes, without text mode, so byte-order marks, zero bytes and CR LF line ends can
// be checked exactly. A file that cannot be opened gives an empty array, the same as an empty
// file, so a missing file shows up in the content checks.
QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Runs the same rows through the file writer and the table writer. Both helpers build their
// structure from the same arguments and from DateFormats, so a difference in the stored rows comes
// from the writers. A test fills DateFormats before it calls either helper.
class SqlFileWriterTest : public DestinationTest {
protected:
    // The writer gets a bare pointer to the structure. The structure is declared first, so it is
    // destroyed after the writer and stays valid for the whole of RunRows.
    TRunResult WriteFile(const QString &table, const QString &loadType, const QString &fileName,
                         const QString &encoding, const QList<QStringList> &rows, const QString &key = QString())
    {
        auto structure = StructOf(table, loadType, key);
        for (const auto &[field, format] : DateFormats)
            SetValueOfName(structure->DateFormats, field, format);
        TSqlWriter writer;
        writer.SetFileName(fileName);
        writer.SetEncoding(encoding);
        writer.SetTableStruct(structure.get());
        return RunRows(writer, rows);
    }

    // Takes the same path as WriteFile, but with a connection in place of a file name and an
    // encoding. Its rows serve as the reference for the replayed file.
    TRunResult WriteTable(const QString &table, const QString &loadType, const QList<QStringList> &rows,
                          const QString &key = QString())
    {
        auto structure = StructOf(table, loadType, key);
        for (const auto &[field, format] : DateFormats)
            SetValueOfName(structure->DateFormats, field, format);
        TMysqlWriter writer;
        writer.SetConnection(Factory->GetConnection());
        writer.SetTableStruct(structure.get());
        return RunRows(writer, rows);
    }

    // Decodes the script as UTF-8, so it suits files written with a UTF-8 encoding and not the
    // ANSI or UTF-16 ones.
    void Replay(const QString &fileName, const QString &encodingForQt = QStringLiteral("UTF-8"))
    {
        QString script = QString::fromUtf8(FileBytes(fileName));
        // Decoding keeps a byte-order mark as the character U+FEFF. It has to go, or it would be
        // sent as part of the first statement.
        if (script.startsWith(QChar(0xFEFF)))
            script.remove(0, 1);
        TUniSqlExecutor executor(Admin.get());
        executor.Execute(script);
    }

    // Pairs of field name and source date format. While the list is empty, the helpers set no date
    // format.
    std::vector<std::pair<QString, QString>> DateFormats;
    // Deletes the directory and the files in it when the fixture is destroyed, so tests may reuse
    // file names.
    QTemporaryDir Dir;
};

TEST_F(SqlFileWriterTest, ReplayedFileGivesTheRowsOfTheDatabasePath)
{
    const QString definition = QStringLiteral(
        "(id int primary key, label varchar(60), qty int, price decimal(12,2), day date, note text) engine=InnoDB default charset=utf8mb4");
    // Day first: 31/12/2023 has no valid reading with the month in front, while 01/02/2024 would
    // silently become another date.
    DateFormats = {{QStringLiteral("day"), QStringLiteral("dd/mm/yyyy")}};
    // Each row aims at one hazard: quotes and backslashes in row 2, several spellings of null and
    // empty values in row 3, a line break and parameter-like text in row 4. Row 5 repeats key 1,
    // and the label of row 6 has 67 characters for a column of 60.
    const QList<QStringList> rows = {
        {"1", "plain", "5", "1,234.50", "31/12/2023", "n"},
        {"2", Text("it's \"quoted\" and back\\slash \\' \\\\"), "-", "0.1", "01/01/2024", Text("Größe — 漢字 😀")},
        {"3", "null", "(null)", "", "", "NULL"},
        {"4", Text("line\r\nbreak"), "7", "-3", "29/02/2024", "%_:p_label_0 ? :x"},
        {"1", "duplicate key is skipped", "9", "9", "01/02/2024", "dup"},
        {"5", "too long for the label column, which holds at most sixty characters", "1", "1", "01/01/2024", "bad"},
    };
    const QString viaDb = CreateTable(QStringLiteral("sqldb"), definition);
    const TRunResult stored = WriteTable(viaDb, QStringLiteral("Append"), rows);
    // The repeated key in row 5 is not reported as a failure, although that row is not stored
    // either. Six rows less one duplicate and one failure leave the four expected below.
    EXPECT_EQ(stored.FailedPositions, QStringList{QStringLiteral("Row: 6")})
        << stored.Messages.join(QStringLiteral("\n")).toStdString();
    const QStringList expected = Rows(QStringLiteral("select * from `%1` order by id").arg(viaDb));
    ASSERT_EQ(expected.size(), 4);

    const QString viaFile = CreateTable(QStringLiteral("sqlfile"), definition);
    const QString fileName = Dir.filePath(QStringLiteral("rows.sql"));
    // The file keeps every row: the server decides when the file runs.
    const QList<QStringList> fileRows = rows.mid(0, 5);
    // The null encoding asks for the default. The duplicate key is among these five rows, so zero
    // failures also shows that writing a file does not check keys.
    const TRunResult written = WriteFile(viaFile, QStringLiteral("Append"), fileName, QString(), fileRows);
    EXPECT_EQ(written.Failed, 0);
    const QByteArray bytes = FileBytes(fileName);
    // The one match allowed is the note of row 4, which contains ":p_label_0" as data. A second
    // match would mean that a placeholder was written instead of its value.
    EXPECT_EQ(bytes.count(":p_"), 1) << "no parameter text reaches the file, only the value holding one";
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 without a byte-order mark by default";
    EXPECT_TRUE(bytes.contains(Text("Größe").toUtf8()));

    // A backslash starts an escape in the first mode and is an ordinary character in the second. A
    // plain literal 'a\\b' would be read as a\b in one and as a\\b in the other, so the file must
    // write such text in a form both modes read alike.
    for (const QString &mode : {QStringLiteral("STRICT_ALL_TABLES"), QStringLiteral("STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES")}) {
        SCOPED_TRACE(mode.toStdString());
        // Empties the table before each round, so rows from the first mode cannot stand in for
        // those of the second.
        Exec(QStringLiteral("delete from `%1`").arg(viaFile));
        // A session mode holds for one connection, so it must be set on the connection that
        // replays the file, and before the replay.
        Exec(QStringLiteral("set SESSION sql_mode = '%1'").arg(mode));
        Replay(fileName);
        EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(viaFile)), expected);
    }
}

TEST_F(SqlFileWriterTest, ReplaceFileStartsWithDeleteAndUpdateFileHoldsOneUpdatePerRow)
{
    const QString table = CreateTable(QStringLiteral("sqlrep"), QStringLiteral("(id int primary key, name varchar(9))"));
    const QString replaceFile = Dir.filePath(QStringLiteral("replace.sql"));
    WriteFile(table, QStringLiteral("Replace"), replaceFile, QStringLiteral("UTF-8"), {{"1", "a"}, {"2", "b"}});
    const QString replaceText = QString::fromUtf8(FileBytes(replaceFile));
    const QString setNames = QStringLiteral("SET NAMES utf8mb4;\r\n");
    // The statement may name the database or leave it out, and both forms are accepted. In either
    // case it must directly follow SET NAMES, since a delete after the inserts would remove the
    // new rows.
    EXPECT_TRUE(replaceText.startsWith(setNames + QStringLiteral("delete from `rondelo_test`.`%1`;\r\n").arg(table)) ||
                replaceText.startsWith(setNames + QStringLiteral("delete from `%1`;\r\n").arg(table)))
        << replaceText.toStdString();
    EXPECT_EQ(replaceText.count(QStringLiteral("insert into")), 2);
    // In MySQL a truncate commits implicitly and cannot be rolled back, unlike a delete.
    EXPECT_FALSE(replaceText.contains(QStringLiteral("truncate")));

    const QString updateFile = Dir.filePath(QStringLiteral("update.sql"));
    WriteFile(table, QStringLiteral("Update"), updateFile, QStringLiteral("UTF-8"), {{"1", "x"}, {"2", "y"}},
              QStringLiteral("id"));
    const QStringList lines = QString::fromUtf8(FileBytes(updateFile)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One SET NAMES line and two lines for each update, the assignments and then the condition,
    // give 1 + 2 * 2 = 5. The assertion also guards the indexed reads below.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("SET NAMES utf8mb4;"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("update ")));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("where `id`=1 ;"));
    // An update changes existing rows and adds none. The replace file was not replayed, so the
    // table is still empty and needs its two rows first.
    Exec(QStringLiteral("insert into `%1` values (1, 'a'), (2, 'b')").arg(table));
    Replay(updateFile);
    EXPECT_EQ(Rows(QStringLiteral("select * from `%1` order by id").arg(table)),
              (QStringList{QStringLiteral("1|x"), QStringLiteral("2|y")}));
}

// Each encoding's bytes; ANSI (Windows-1252) refuses a row it cannot hold instead of writing "?".
// A UTF-8 file tells the client its character set; the others leave it to the client.
TEST_F(SqlFileWriterTest, EncodingsAndCharactersTheyCannotHold)
{
    const QString table = CreateTable(QStringLiteral("sqlenc"), QStringLiteral("(id int, name varchar(20))"));
    // One encoding with the bytes it must produce, the number of the three rows it must refuse,
    // and whether the file names its character set.
    struct EncodingCase {
        const char *encoding;
        QByteArray expectedName;  // how "café €" appears in the file
        QByteArray mark;
        int failed;
        bool setNames;
    };
    // The UTF-16 values pass their length, 8, because a QByteArray made from a plain literal would
    // end at the first zero byte. They cover "café", four characters of two bytes each. In the
    // ANSI value é is E9 and the euro sign is 80.
    const std::vector<EncodingCase> cases = {
        {"ANSI", QByteArray("caf\xE9 \x80"), QByteArray(), 1, false},
        {"UTF-8", Text("café €").toUtf8(), QByteArray(), 0, true},
        {"UTF-8 + BOM", Text("café €").toUtf8(), QByteArray("\xEF\xBB\xBF"), 0, true},
        {"Unicode", QByteArray("c\0a\0f\0\xE9\0", 8), QByteArray("\xFF\xFE"), 0, false},
        {"Unicode Big Endian", QByteArray("\0c\0a\0f\0\xE9", 8), QByteArray("\xFE\xFF"), 0, false},
    };
    for (const EncodingCase &c : cases) {
        SCOPED_TRACE(c.encoding);
        const QString fileName = Dir.filePath(QString::fromLatin1(c.encoding) + QStringLiteral(".sql"));
        // Row 2 has characters outside Windows-1252. Row 3 is a real question mark, which must be
        // accepted and not be mistaken for a failed conversion.
        const TRunResult result = WriteFile(table, QStringLiteral("Append"), fileName, QString::fromLatin1(c.encoding),
                                            {{"1", Text("café €")}, {"2", Text("漢字")}, {"3", "?"}});
        EXPECT_EQ(result.Failed, c.failed);
        if (c.failed) {
            EXPECT_EQ(result.FailedPositions, QStringList{QStringLiteral("Row: 2")});
        }
        const QByteArray bytes = FileBytes(fileName);
        EXPECT_TRUE(bytes.startsWith(c.mark));
        // The statement is looked for right behind the mark: at byte 3 for UTF-8 + BOM and at byte
        // 0 for UTF-8.
        EXPECT_EQ(bytes.mid(c.mark.size()).startsWith("SET NAMES utf8mb4;\r\n"), c.setNames);
        EXPECT_EQ(bytes.contains("SET NAMES"), c.setNames);
        EXPECT_TRUE(bytes.contains(c.expectedName));
    }
}
