// Every Open XML workbook of the real-world corpus (damaged ones included) loads or is refused
// with a message; nothing crashes, hangs or runs out of memory.
#include "XlsxModel.h"
#include "frame/base/UException.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Counts each file as loaded or refused. A refusal is a normal result as long as it comes as an
// Exception with a text; an exception of another type fails the test.
TEST(XlsxCorpus, EveryWorkbookLoadsOrIsRefusedCleanly)
{
    REQUIRE_CORPUS(corpus);
    int loaded = 0, refused = 0, binaryRefused = 0, cells = 0;
    QStringList refusals;
    QDirIterator it(corpus, {QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm"), QStringLiteral("*.xlsb")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // Each file gets its own model, so a load that breaks off halfway leaves nothing behind
        // for the next one.
        xlsxtest::Model model;
        try {
            TXLSReadXLSX reader;
            // The read is framed by BeginRead() and EndRead(). The count goes up only after
            // EndRead(), so an exception thrown there counts as a refusal too.
            model.Manager.Clear();
            model.Manager.BeginRead();
            reader.ReadWorkbook(model.Manager, file, path);
            model.Manager.EndRead();
            ++loaded;
            cells += static_cast<int>(reader.CellCount());
        } catch (const Exception &e) {
            EXPECT_FALSE(e.Message().isEmpty()) << path.toStdString();
            if (path.endsWith(QLatin1String(".xlsb"))) {
                // A binary workbook that is refused must be told apart by its message, and it is
                // counted separately so that it does not swell the list of refusals.
                EXPECT_TRUE(e.Message().contains(QStringLiteral("(.xlsb)"))) << e.Message().toStdString();
                ++binaryRefused;
            } else {
                ++refused;
                refusals << QFileInfo(path).fileName() + QStringLiteral(": ") + e.Message();
            }
        }
    }
    std::printf("corpus: %d loaded (%d cells), %d refused, %d .xlsb refused\n", loaded, cells, refused, binaryRefused);
    for (const QString &r : refusals) std::printf("  refused %s\n", qPrintable(r));
    // Without this, a folder with no matching files, or one where every file is refused, would
    // pass.
    EXPECT_GT(loaded, 0);
}

}  // namespace
