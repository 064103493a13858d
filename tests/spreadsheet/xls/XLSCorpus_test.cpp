// Every .xls workbook of the real-world corpus (written by many programs, damaged ones among
// them) must load or be refused with a message; none may crash, hang or grow without bound.
#include "spreadsheet/xls/BIFFBook.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Outcome {
    QString file;
    bool loaded = false;
    QString message;
    int sheets = 0;
    qint64 cells = 0;
};

Outcome readOne(const QString &path)
{
    Outcome out;
    out.file = QFileInfo(path).fileName();
    TXLSBook book;
    book.SetBiffReader(std::make_unique<TBIFFBook>());
    try {
        book.LoadFromFile(path);
        out.loaded = true;
        out.sheets = book.GetCount();
        // Walk every cell once and render it, as an import would.
        for (int s = 0; s < book.GetCount(); ++s) {
            TXLSWorksheet &sheet = book.GetItems(s);
            TXLSCellMMU &cells = sheet.Data().Cells();
            cells.BeginRows(-1);  // the walk starts at the row after the one given
            while (cells.NextRow())
                while (cells.NextCell()) {
                    sheet.GetAsFmtString(cells.CurrentCol(), cells.CurrentRow());
                    ++out.cells;
                }
        }
    } catch (const Exception &e) {
        out.message = e.Message();
    }
    return out;
}

}  // namespace

TEST(XLSCorpus, EveryWorkbookLoadsOrIsRefusedCleanly)
{
    REQUIRE_CORPUS(root);
    const QString dir = root + QStringLiteral("/poi");
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    int loaded = 0, refused = 0;
    for (const QString &name : files) {
        QElapsedTimer timer;
        timer.start();
        const Outcome out = readOne(QDir(dir).filePath(name));
        EXPECT_LT(timer.elapsed(), 30000) << name.toStdString() << " took too long";
        if (out.loaded) {
            ++loaded;
        } else {
            ++refused;
            EXPECT_FALSE(out.message.trimmed().isEmpty()) << name.toStdString() << " was refused without a message";
        }
        if (qEnvironmentVariableIsSet("RONDELO_CORPUS_VERBOSE"))
            std::printf("%-40s %s %s\n", qPrintable(name), out.loaded ? "loaded " : "REFUSED",
                        out.loaded ? qPrintable(QStringLiteral("%1 sheets, %2 cells").arg(out.sheets).arg(out.cells))
                                   : qPrintable(out.message.simplified().left(160)));
    }
    std::printf("corpus: %d loaded, %d refused\n", loaded, refused);
}

TEST(XLSCorpus, EncryptedWorkbooks)
{
    REQUIRE_CORPUS(root);
    struct {
        const char *file;
        const char *outcome;  // the first cell's text when it loads, else the end of the message
    } cases[] = {
        {"50833.xls", "test cell value"},  // RC4 under the default password
        {"password.xls", "E1003: File is encrypted, password missing. If you think the file is unencrypted, try \"VelvetSweatshop\""},
        {"35897-type4.xls", "E1002: Unknown type of encryption"},  // CryptoAPI RC4
        {"xor-encryption-abc.xls", "E1002: Unknown type of encryption"},
    };
    for (const auto &c : cases) {
        const QString path = root + QStringLiteral("/poi/") + QLatin1String(c.file);
        if (!QFileInfo::exists(path)) {
            ADD_FAILURE() << c.file << " is missing from the corpus";
            continue;
        }
        const Outcome out = readOne(path);
        if (out.loaded) {
            TXLSBook book;
            book.SetBiffReader(std::make_unique<TBIFFBook>());
            book.LoadFromFile(path);
            EXPECT_EQ(book.GetItems(0).GetAsString(0, 0), QLatin1String(c.outcome)) << c.file;
        } else {
            EXPECT_TRUE(out.message.endsWith(QLatin1String(c.outcome))) << c.file << ": " << out.message.toStdString();
        }
    }
}
