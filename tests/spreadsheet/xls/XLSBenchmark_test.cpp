// Timing of one binary-workbook read into display texts, for bench/xls_read_bench.sh. Disabled in
// ordinary runs; the script runs it on the file that RONDELO_XLS_BENCH_FILE names.
#include "XlsTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdio>

TEST(XLSBenchmark, DISABLED_ReadIntoDisplayTexts)
{
    const QString path = qEnvironmentVariable("RONDELO_XLS_BENCH_FILE");
    if (path.isEmpty()) GTEST_SKIP() << "RONDELO_XLS_BENCH_FILE names no workbook";
    QElapsedTimer timer;
    timer.start();
    auto book = xlstest::newBook();
    book->LoadFromFile(path);
    qint64 cells = 0, chars = 0;
    for (int s = 0; s < book->GetCount(); ++s) {
        TXLSWorksheet &sheet = book->GetItems(s);
        TXLSCellMMU &store = sheet.Data().Cells();
        store.BeginRows(-1);
        while (store.NextRow())
            while (store.NextCell()) {
                chars += sheet.GetAsFmtString(store.CurrentCol(), store.CurrentRow()).size();
                ++cells;
            }
    }
    std::printf("rondelo_ms=%lld cells=%lld chars=%lld\n", timer.elapsed(), cells, chars);
    EXPECT_GT(cells, 0);
}
