// A big part is inflated ahead on a worker thread: what the parser reads must be exactly the
// entry, a damaged entry must fail in the reader's thread, and a parse given up half-way must
// stop the worker cleanly.
#include "spreadsheet/xlsx/XLSBookZip.h"

#include "ZipBuilder.h"
#include "frame/base/UException.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Over 4 MB of varied text, so the entry takes the read-ahead path and chunks differ.
QByteArray BigSheetText()
{
    QByteArray text;
    for (int row = 1; text.size() < (5 << 20); ++row)
        text += "<row r=\"" + QByteArray::number(row) + "\"><c><v>" + QByteArray::number(row * 7919 % 100003) +
                "</v></c></row>";
    return text;
}

struct TBigEntryZip {
    QByteArray Text;
    QByteArray Bytes;
    QBuffer Device;
    TXLSZipArchive Zip;
    explicit TBigEntryZip(std::int64_t declaredSize = -1, const QByteArray &text = BigSheetText()) : Text(text)
    {
        ziptest::Builder builder;
        builder.Add("xl/worksheets/sheet1.xml", Text).DeclaredSize = declaredSize;
        Bytes = builder.Build();
        Device.setBuffer(&Bytes);
        Device.open(QIODevice::ReadOnly);
        Zip.OpenRead(&Device);
    }
    std::unique_ptr<TXLSOwnerStream> Open()
    {
        return std::make_unique<TXLSOwnerStream>(Zip.OpenFile(QStringLiteral("xl/worksheets/sheet1.xml")),
                                                 QStringLiteral("sheet1.xml"));
    }
};

QByteArray ReadInPieces(TXLSOwnerStream &stream, int piece)
{
    QByteArray out;
    std::vector<char> buffer(static_cast<std::size_t>(piece));
    for (;;) {
        const std::int64_t got = stream.ReadBytes(buffer.data(), piece);
        if (got <= 0) break;
        out.append(buffer.data(), static_cast<qsizetype>(got));
    }
    return out;
}

TEST(ReadAhead, ABigEntryReadsBackWholeInAnyPieceSize)
{
    TBigEntryZip zip;
    ASSERT_GE(zip.Text.size(), qsizetype(TXLSOwnerStream::ReadAheadFrom));
    for (int piece : {1000, 65536, 3 << 20}) {
        auto stream = zip.Open();
        EXPECT_EQ(ReadInPieces(*stream, piece), zip.Text) << piece;
    }
}

TEST(ReadAhead, ADamagedEntryFailsInTheReadersThread)
{
    TBigEntryZip zip(5 << 20);  // fewer bytes than the entry holds
    auto stream = zip.Open();
    EXPECT_THROW(ReadInPieces(*stream, 65536), Exception);
}

TEST(ReadAhead, AStreamGivenUpHalfWayStopsItsWorker)
{
    TBigEntryZip zip;
    auto stream = zip.Open();
    char buffer[4096];
    ASSERT_GT(stream->ReadBytes(buffer, sizeof buffer), 0);
    stream.reset();  // joins the worker; the archive is free for the next part
    EXPECT_EQ(ReadInPieces(*zip.Open(), 1 << 20), zip.Text);
}

// Chunks are sized to what the entry may still hold: parts that end on, just before or just after a
// chunk's end read back whole (an entry that ends on a chunk's end still needs one more read to see
// its data end), and a declared size that does not match the data still fails there.
TEST(ReadAhead, PartsAroundTheChunkSizeReadBackWholeAndWrongSizesFail)
{
    constexpr qsizetype chunk = qsizetype(TXLSReadAhead::ChunkBytes), small = qsizetype(TXLSReadAhead::MinChunkBytes);
    QByteArray pattern;
    for (std::uint32_t i = 0, x = 12345; pattern.size() < 2 * chunk + small + 2; ++i) {
        x = x * 1103515245u + 12345u;
        pattern += char('a' + (x >> 16) % 26);
    }
    const struct {
        qsizetype Size;
        qsizetype Declared;  // -1: the true size
    } cases[] = {{0, -1},          {1, -1},         {small - 1, -1}, {small, -1},     {chunk - 1, -1},
                 {chunk, -1},      {chunk + 1, -1}, {2 * chunk, -1}, {2 * chunk + small + 1, -1},
                 {chunk, chunk + 1}, {chunk, chunk - 1}, {chunk + 1, chunk}, {2 * chunk, 3 * chunk}};
    for (const auto &c : cases) {
        TBigEntryZip zip(c.Declared, pattern.left(c.Size));
        for (const bool measuring : {false, true}) {
            auto stream = zip.Open();
            if (measuring) stream->ReadAheadMeasuring();
            const std::string label = std::to_string(c.Size) + " declared " + std::to_string(c.Declared) +
                                      (measuring ? " measuring" : "");
            if (c.Declared >= 0) {
                EXPECT_THROW(ReadInPieces(*stream, 65536), Exception) << label;
                continue;
            }
            EXPECT_EQ(ReadInPieces(*stream, 65536), zip.Text) << label;
            if (measuring) EXPECT_NE(stream->MeasureExtent().State, TXLSMeasuredExtent::Measuring) << label;
        }
    }
}

// Measuring, the bytes are the same; the extent is known by the time the end is read (the scan takes
// a twin of the entry), unsure for a damaged entry, ended for a measure no longer wanted, and a
// stream given up half-way joins its workers.
TEST(ReadAhead, AMeasuredEntryReadsTheSameAndIsMeasuredByItsEnd)
{
    QByteArray rows;
    for (int row = 1; row <= 30000; ++row) {
        const QByteArray n = QByteArray::number(row);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"C" + n + "\" s=\"1\"/></row>";
    }
    TBigEntryZip zip(-1, "<worksheet><sheetData>" + rows + "</sheetData></worksheet>");
    for (const bool measuring : {false, true}) {
        auto stream = zip.Open();
        if (measuring) stream->ReadAheadMeasuring();
        EXPECT_EQ(ReadInPieces(*stream, 65536), zip.Text);
        const TXLSMeasuredExtent extent = stream->MeasureExtent();
        EXPECT_EQ(extent.State, measuring ? TXLSMeasuredExtent::Known : TXLSMeasuredExtent::None);
        if (!measuring) continue;
        EXPECT_EQ(extent.LastCol, 0);
        EXPECT_EQ(extent.LastRow, 29999);
    }
    // the sample rows of the other tests have cells without references
    TBigEntryZip plain(-1, "<worksheet><sheetData>" + BigSheetText() + "</sheetData></worksheet>");
    auto stream = plain.Open();
    stream->ReadAheadMeasuring();
    EXPECT_EQ(ReadInPieces(*stream, 65536), plain.Text);
    EXPECT_EQ(stream->MeasureExtent().State, TXLSMeasuredExtent::Unsure);

    TBigEntryZip damaged(5 << 20);
    auto broken = damaged.Open();
    broken->ReadAheadMeasuring();
    EXPECT_THROW(ReadInPieces(*broken, 65536), Exception);
    EXPECT_NE(broken->MeasureExtent().State, TXLSMeasuredExtent::Known);

    // a measure no longer wanted ends (either way) by the end, and the bytes are the same
    auto unwanted = zip.Open();
    unwanted->ReadAheadMeasuring();
    unwanted->StopMeasuring();
    EXPECT_EQ(ReadInPieces(*unwanted, 65536), zip.Text);
    EXPECT_NE(unwanted->MeasureExtent().State, TXLSMeasuredExtent::Measuring);

    auto halfWay = plain.Open();
    halfWay->ReadAheadMeasuring();
    EXPECT_NE(halfWay->MeasureExtent().State, TXLSMeasuredExtent::None);
    char buffer[4096];
    ASSERT_GT(halfWay->ReadBytes(buffer, sizeof buffer), 0);
    halfWay.reset();
    EXPECT_EQ(ReadInPieces(*plain.Open(), 1 << 20), plain.Text);
}

// A part of several chunks is measured in segments on several workers where the machine has the
// cores: the extent is the whole part's, and a row out of order in a late chunk is still seen.
TEST(ReadAhead, APartOfManyChunksIsMeasuredWhole)
{
    QByteArray rows;
    for (int row = 1; rows.size() < qsizetype(5 * TXLSReadAhead::ChunkBytes); ++row) {
        const QByteArray n = QByteArray::number(row);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    }
    const int lastRow = rows.count("<row ");
    const QByteArray wide = "<row r=\"" + QByteArray::number(lastRow + 1) + "\"><c r=\"D" + QByteArray::number(lastRow + 1) + "\"><v>1</v></c></row>";
    const struct {
        const char *Name;
        QByteArray Text;
        TXLSMeasuredExtent::TState State;
    } cases[] = {
        {"rows in order", "<worksheet><sheetData>" + rows + wide + "</sheetData></worksheet>", TXLSMeasuredExtent::Known},
        {"a row out of order at the end", "<worksheet><sheetData>" + rows + "<row r=\"3\"/></sheetData></worksheet>", TXLSMeasuredExtent::Unsure},
    };
    for (const auto &c : cases) {
        TBigEntryZip zip(-1, c.Text);
        auto stream = zip.Open();
        stream->ReadAheadMeasuring();
        EXPECT_EQ(ReadInPieces(*stream, 65536), zip.Text) << c.Name;
        const TXLSMeasuredExtent extent = stream->MeasureExtent();
        EXPECT_EQ(extent.State, c.State) << c.Name;
        if (c.State != TXLSMeasuredExtent::Known) continue;
        EXPECT_EQ(extent.LastCol, 3);
        EXPECT_EQ(extent.LastRow, lastRow);
    }
}

}  // namespace
