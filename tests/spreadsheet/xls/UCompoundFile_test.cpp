// The compound-file reader over files built here byte by byte (CfbBuilder), intact and damaged on
// purpose, and over a real workbook written by python3-xlwt.
#include "spreadsheet/xls/UCompoundFile.h"

#include "CfbBuilder.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using cfbtest::CfbBuilder;

namespace {

// Repeatable test data. i * 31 alone repeats every 256 bytes, so sectors read in the wrong order
// would look the same; the i / 251 term tells them apart. With seed 0, byte 0 is 0 and byte 256 is
// 1. The seed makes streams differ from each other.
QByteArray pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char((i * 31 + seed * 7 + i / 251) & 0xFF);
    return b;
}

}  // namespace

struct StreamLayout {
    // Shown in failure messages only; the case names use the index, since a test name cannot hold
    // spaces.
    const char *what;
    int major;
    std::vector<int> sizes;
};

class CompoundFileLayouts : public ::testing::TestWithParam<StreamLayout> {};

// Builds a file from the sizes, then checks the version, the number of streams and the content of
// each. The seed is the stream's index, so data returned for the wrong stream fails the comparison
// even when the sizes agree.
TEST_P(CompoundFileLayouts, ReadsEveryStreamBackWhole)
{
    const StreamLayout &layout = GetParam();
    CfbBuilder builder(layout.major);
    for (size_t i = 0; i < layout.sizes.size(); ++i) builder.add(QStringLiteral("Stream%1").arg(i), pattern(layout.sizes[i], int(i)));
    TCompoundFile cfb;
    cfb.OpenMemory(builder.build());
    EXPECT_EQ(cfb.MajorVersion(), layout.major);
    // An empty stream counts too, since it has a directory entry although it owns no sector.
    ASSERT_EQ(cfb.RootStreamNames().size(), qsizetype(layout.sizes.size()));
    for (size_t i = 0; i < layout.sizes.size(); ++i) {
        // Names are found without regard to case.
        TCompoundStream s = cfb.OpenRootStream(QStringLiteral("STREAM%1").arg(i));
        EXPECT_EQ(s.Size(), layout.sizes[i]) << layout.what << " stream " << i;
        EXPECT_EQ(s.Bytes(), pattern(layout.sizes[i], int(i))) << layout.what << " stream " << i;
    }
}

// The sizes sit on the edges of the layout: 64 and 65 bytes need one and two mini sectors, and
// 4095 and 4096 fall on either side of the mini stream cutoff. The first case also has five
// directory entries with the root, which take two 512-byte sectors, so the reader has to follow
// the directory's chain.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CompoundFileLayouts,
    ::testing::Values(StreamLayout{"v3 mini streams", 3, {10, 64, 65, 4095}},
                      StreamLayout{"v3 regular streams", 3, {4096, 9000}},
                      StreamLayout{"v3 mixed with an empty stream", 3, {0, 100, 5000}},
                      StreamLayout{"v4 mini and regular", 4, {300, 4096, 20000}}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// The header's first FAT slot is Free in this file, so the data can be read only by going through
// the DIFAT sector.
TEST(CompoundFile, FatListedInADifatSector)
{
    CfbBuilder builder;
    builder.fatListedInDifat = true;
    builder.add(QStringLiteral("Workbook"), pattern(9000, 3));
    TCompoundFile cfb;
    cfb.OpenMemory(builder.build());
    EXPECT_EQ(cfb.OpenRootStream(QStringLiteral("Workbook")).Bytes(), pattern(9000, 3));
}

TEST(CompoundFile, DifatChainThatLoopsIsRefused)
{
    CfbBuilder builder;
    builder.fatListedInDifat = true;
    builder.add(QStringLiteral("Workbook"), pattern(9000, 3));
    QByteArray file = builder.build();
    // The DIFAT sector lists no FAT sector and names itself as the next one.
    const qsizetype difat = builder.sectorOffset(builder.difatSector);
    cfbtest::putU32(file, difat, CfbBuilder::Free);
    // The last four bytes of a DIFAT sector hold the number of the next one. For this file that is
    // sector 20: the FAT, one directory sector and 18 sectors of data come before it.
    cfbtest::putU32(file, difat + builder.sectorSize - 4, builder.difatSector);
    TCompoundFile cfb;
    try {
        cfb.OpenMemory(file);
        // FAIL() returns from the test body instead of throwing ECompoundFileError, so the handler
        // below cannot hide it.
        FAIL() << "no error";
    } catch (const ECompoundFileError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DIFAT chain loops"))) << e.what();
    }
}

TEST(CompoundFile, SeekAndReadFollowTheStream)
{
    CfbBuilder builder;
    builder.add(QStringLiteral("Workbook"), pattern(5000, 1));
    TCompoundFile cfb;
    cfb.OpenMemory(builder.build());
    TCompoundStream s = cfb.OpenRootStream(QStringLiteral("workbook"));
    char buf[16];
    // Ten bytes are left from here, so a read of 16 returns 10 and the next one 0. A seek below
    // zero ends at position 0.
    s.Seek(4990);
    EXPECT_EQ(s.Read(buf, 16), 10);
    EXPECT_EQ(QByteArray(buf, 10), pattern(5000, 1).mid(4990));
    EXPECT_EQ(s.Read(buf, 16), 0);
    s.Seek(-5);
    EXPECT_EQ(s.Position(), 0);
}

TEST(CompoundFile, MissingStreamIsReportedByName)
{
    CfbBuilder builder;
    builder.add(QStringLiteral("Book"), pattern(100, 1));
    TCompoundFile cfb;
    cfb.OpenMemory(builder.build());
    // The lookup ignores case but needs the whole name: "Book" does not answer for "Workbook".
    EXPECT_TRUE(cfb.HasRootStream(QStringLiteral("BOOK")));
    EXPECT_FALSE(cfb.HasRootStream(QStringLiteral("Workbook")));
    try {
        cfb.OpenRootStream(QStringLiteral("Workbook"));
        FAIL() << "no error";
    } catch (const ECompoundFileError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Workbook")));
    }
}

// Damaged structures made on purpose: each must fail with ECompoundFileError, never read out of
// bounds, loop or allocate from the forged count.
struct Damage {
    const char *what;
    // A plain function pointer, so the lambdas in the table cannot capture. They take the builder
    // to find sectors and entries by the numbers that build() stored.
    void (*apply)(QByteArray &file, const CfbBuilder &b);
    // Part of the expected message. "not a compound file" also switches off the check for the
    // damaged-workbook prefix.
    const char *messagePart;
};

class DamagedCompoundFile : public ::testing::TestWithParam<Damage> {};

// The undamaged file has the FAT in sector 0, the directory in 1, the mini FAT in 2, the mini
// stream in 3 and "Large" in 4 to 15. "Small" takes mini sectors 0 to 3. Changing the names, sizes
// or order of the streams moves the targets of the damages below.
TEST_P(DamagedCompoundFile, IsRefusedCleanly)
{
    CfbBuilder builder;
    builder.add(QStringLiteral("Small"), pattern(200, 1));
    builder.add(QStringLiteral("Large"), pattern(6000, 2));
    QByteArray file = builder.build();
    // Must come after build(), which sets the sector numbers that the damages look up.
    GetParam().apply(file, builder);
    TCompoundFile cfb;
    try {
        cfb.OpenMemory(file);
        // Both streams are opened because damage to a single chain may show only when that stream
        // is read; the error may come from any of the three calls.
        cfb.OpenRootStream(QStringLiteral("Small"));
        cfb.OpenRootStream(QStringLiteral("Large"));
        FAIL() << GetParam().what << ": no error";
    } catch (const ECompoundFileError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String(GetParam().messagePart))) << GetParam().what << ": " << e.what();
        // a file that is a compound file with damaged streams is a damaged workbook
        if (QLatin1String(GetParam().messagePart) != QLatin1String("not a compound file")) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("the workbook is damaged: "))) << GetParam().what << ": " << e.what();
        }
    }
}

// Each entry breaks one field and names the words its error must contain. Offsets below 0x200 are
// header fields; the others are found through the builder. The directory loop sets the left link
// of entry 2 to entry 1, whose right link already leads to entry 2.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedCompoundFile,
    ::testing::Values(
        Damage{"cut inside the header", [](QByteArray &f, const CfbBuilder &) { f.truncate(300); }, "not a compound file"},
        Damage{"bad signature", [](QByteArray &f, const CfbBuilder &) { f[3] = 'X'; }, "not a compound file"},
        Damage{"sector shift 20", [](QByteArray &f, const CfbBuilder &) { f[0x1E] = 20; }, "sector size"},
        Damage{"FAT count beyond the file",
               [](QByteArray &f, const CfbBuilder &) { cfbtest::putU32(f, 0x2C, 0x7FFFFFFF); }, "FAT sectors declared"},
        Damage{"FAT sector outside the file",
               [](QByteArray &f, const CfbBuilder &) { cfbtest::putU32(f, 0x4C, 90000); }, "outside the file"},
        Damage{"directory starts outside the file",
               [](QByteArray &f, const CfbBuilder &) { cfbtest::putU32(f, 0x30, 5000); }, "does not exist"},
        Damage{"stream chain loops onto itself",
               [](QByteArray &f, const CfbBuilder &b) {
                   const uint32_t s = b.streamStart[1];
                   // The second sector of "Large" points back to the first: 4, 5, 4 and so on.
                   cfbtest::putU32(f, b.fatEntryOffset(s + 1), s);
               },
               "loops"},
        Damage{"stream chain names a missing sector",
               [](QByteArray &f, const CfbBuilder &b) { cfbtest::putU32(f, b.fatEntryOffset(b.streamStart[1]), 0x00FFFFFF); },
               "does not exist"},
        Damage{"mini chain loops",
               [](QByteArray &f, const CfbBuilder &b) {
                   // Entry 2 of the mini FAT normally leads to 3; with 0 the chain of "Small" runs
                   // 0, 1, 2, 0.
                   cfbtest::putU32(f, b.sectorOffset(b.miniFatSector) + 4 * 2, 0);
               },
               "loops"},
        Damage{"directory sibling out of range",
               [](QByteArray &f, const CfbBuilder &b) { cfbtest::putU32(f, b.entryOffset(1) + 0x48, 4000); }, "does not exist"},
        Damage{"directory tree loops",
               [](QByteArray &f, const CfbBuilder &b) { cfbtest::putU32(f, b.entryOffset(2) + 0x44, 1); }, "loops"},
        Damage{"no root entry", [](QByteArray &f, const CfbBuilder &b) { f[b.entryOffset(0) + 0x42] = 1; }, "root"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(CompoundFile, StreamLongerThanItsChainIsCutWhereTheChainEnds)
{
    CfbBuilder builder;
    builder.add(QStringLiteral("Large"), pattern(6000, 2));
    QByteArray file = builder.build();
    // Declare a size far beyond the file: only the sectors of the chain are read.
    cfbtest::putU32(file, builder.entryOffset(1) + 0x78, 0x7FFFFFF0);
    TCompoundFile cfb;
    cfb.OpenMemory(file);
    // 6000 bytes take 12 sectors of 512, and 12 * 512 is 6144. The size therefore includes the
    // zero padding of the last sector.
    EXPECT_EQ(cfb.OpenRootStream(QStringLiteral("Large")).Size(), 6144);
}

// Passes when every round ends normally or with ECompoundFileError. Another exception type escapes
// the handler and fails the test, and a crash ends the program.
TEST(CompoundFile, RandomDamageNeverCrashes)
{
    CfbBuilder builder(3);
    builder.add(QStringLiteral("Workbook"), pattern(5000, 1));
    builder.add(QStringLiteral("Other"), pattern(700, 2));
    const QByteArray intact = builder.build();
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    QRandomGenerator rng(12345);
    for (int round = 0; round < 3000; ++round) {
        QByteArray file = intact;
        // One to eight bytes, as bounded(8) yields 0 to 7. Odd rounds stay within the first 2600
        // bytes; even rounds may hit the whole file.
        const int flips = 1 + int(rng.bounded(8));
        for (int i = 0; i < flips; ++i) {
            // Damage mostly the structures: header, FAT, directory and mini FAT lie in the first sectors.
            const int at = int(rng.bounded(qMin<int>(file.size(), round % 2 ? 2600 : int(file.size()))));
            file[at] = char(rng.bounded(256));
        }
        TCompoundFile cfb;
        try {
            cfb.OpenMemory(file);
            // The first stream that fails ends the round, so later names are opened only while the
            // earlier ones can be read.
            for (const QString &name : cfb.RootStreamNames()) cfb.OpenRootStream(name);
        } catch (const ECompoundFileError &) {
        }
    }
}

TEST(CompoundFile, ReadsAWorkbookWrittenByXlwt)
{
    if (!testenv::pythonHasModule(QStringLiteral("xlwt"))) GTEST_SKIP() << "python3-xlwt is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    QProcess p;
    p.start(testenv::systemPython(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, xlwt\nb = xlwt.Workbook()\ns = b.add_sheet('A')\n"
                            "for r in range(300): s.write(r, 0, 'row %d' % r)\nb.save(sys.argv[1])\n"),
             path});
    // Allows up to a minute. The ASSERT forms stop here, since the later steps need the finished
    // file.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    ASSERT_TRUE(TCompoundFile::IsCompoundFile(path));
    TCompoundFile cfb;
    cfb.OpenFile(path);
    TCompoundStream s = cfb.OpenRootStream(QStringLiteral("Workbook"));
    // Above 4096 bytes the stream lies in regular sectors, not in the mini stream.
    ASSERT_GT(s.Size(), 4096);
    // The stream begins with a BIFF8 BOF record.
    EXPECT_EQ(s.Bytes().left(4), QByteArray("\x09\x08\x10\x00", 4));
}
