// The extent scan split at row elements over several workers: wherever the part is cut into chunks,
// a known answer is the one scan's, and the answer is unsure where the one scan's is not only at a
// seam that is no row element between rows, or whose row carries no number.
#include "spreadsheet/xlsx/XLSSplitExtentScan.h"
#include "spreadsheet/xlsx/XLSZip.h"

#include "ExtentScanCases.h"
#include "support/TestEnv.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

namespace {

using namespace extentcases;
constexpr auto Known = TXLSMeasuredExtent::Known;
constexpr auto Unsure = TXLSMeasuredExtent::Unsure;

TXLSMeasuredExtent OneScan(std::string_view part)
{
    TXLSExtentScan scan;
    scan.Feed(part.data(), part.size());
    scan.End();
    return scan.Result();
}

// The chunks of part between the cuts (ascending offsets).
std::vector<TXLSSharedChunk> Chunks(std::string_view part, const std::vector<std::size_t> &cuts)
{
    static const std::shared_ptr<TXLSChunkPool> pool = TXLSChunkPool::Create(std::size_t(1) << 20, 0);
    std::vector<TXLSSharedChunk> chunks;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : part.size();
        if (to == from) continue;
        std::shared_ptr<TXLSChunk> chunk = pool->Take(to - from);
        std::memcpy(chunk->Data(), part.data() + from, to - from);
        chunk->SetSize(to - from);
        chunks.push_back(std::move(chunk));
        from = to;
    }
    return chunks;
}

// Cuts every `size` bytes of a part of `total` bytes.
std::vector<std::size_t> CutsEvery(std::size_t size, std::size_t total)
{
    std::vector<std::size_t> cuts;
    for (std::size_t at = size; at < total; at += size) cuts.push_back(at);
    return cuts;
}

TXLSMeasuredExtent SplitScan(const std::vector<TXLSSharedChunk> &chunks, int workers)
{
    TXLSSplitExtentScan scan(workers);
    for (const TXLSSharedChunk &chunk : chunks) scan.Feed(chunk);
    scan.End();
    return scan.Result();
}

// Whether a split of the part into these chunks may answer unsure where the one scan knows: some
// chunk's seam is not where the one scan stands between rows, or its row has neither a number nor a
// cell.
bool SeamExcusesUnsure(const std::vector<TXLSSharedChunk> &chunks)
{
    static const std::regex numbered(R"(^<row[ \t\r\n]+([^>]*[ \t\r\n])?r[ \t\r\n]*=)");
    static const std::regex firstCell(R"(^<row([^>]*[^/])?>\s*<c[ \t\r\n])");
    TXLSExtentScan one;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const std::string_view bytes(chunks[i]->Data(), chunks[i]->Size());
        const std::size_t seam = i == 0 ? std::string_view::npos : TXLSSplitExtentScan::FindSeam(bytes);
        if (seam == std::string_view::npos) {
            one.Feed(bytes.data(), bytes.size());
            continue;
        }
        one.Feed(bytes.data(), seam);
        const std::string tag(bytes.substr(seam, std::min<std::size_t>(bytes.size() - seam, 200)));
        if (!one.BetweenRows() || (!std::regex_search(tag, numbered) && !std::regex_search(tag, firstCell))) return true;
        one.Feed(bytes.data() + seam, bytes.size() - seam);
    }
    return false;
}

// An empty text when the split answer may stand beside the one scan's, else what is wrong.
// The one scan's answer is one.
std::string Disagreement(std::string_view part, const TXLSMeasuredExtent &one, const std::vector<std::size_t> &cuts, bool mayBeUnsure,
                         int workers = 0)
{
    const std::vector<TXLSSharedChunk> chunks = Chunks(part, cuts);
    const TXLSMeasuredExtent split = SplitScan(chunks, workers);
    std::string where = "cut at";
    for (const std::size_t cut : cuts) where += " " + std::to_string(cut);
    if (split.State == Known) {
        if (one.State != Known || split.LastCol != one.LastCol || split.LastRow != one.LastRow)
            return where + ": split knows " + std::to_string(split.LastCol) + "," + std::to_string(split.LastRow) +
                   ", the one scan " + (one.State == Known ? std::to_string(one.LastCol) + "," + std::to_string(one.LastRow) : "does not");
        return {};
    }
    if (split.State != Unsure) return where + ": the split scan did not end";
    if (one.State == Known && !mayBeUnsure) return where + ": split unsure where the one scan knows";
    if (one.State == Known && !SeamExcusesUnsure(chunks)) return where + ": split unsure at no seam that says so";
    return {};
}

std::string Row(int n)
{
    const std::string r = std::to_string(n);
    return "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r + "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
}

std::vector<Case> SeamCases()
{
    return {
        {"\"<row\" in a comment between rows", Sheet(Row(1) + "<!-- <row r=\"9\"><c r=\"Z9\"><v>1</v></c></row> -->" + Row(2)), Known, 1, 1,
         true},
        {"\"<row\" in a CDATA section of a cell",
         Sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[</c></row><row r=\"5\"><c r=\"Q5\"><v>1</v></c></row>]]></t></is>"
               "</c></row>" +
               Row(2)),
         Known, 1, 1, true},
        {"rows without a number after numbered ones", Sheet(Row(1) + "<row><c r=\"C2\"><v>1</v></c></row><row/>" + Row(4)), Known, 2, 3, true},
        {"rows without a number whose cells say otherwise", Sheet(Row(1) + "<row><c r=\"C3\"><v>1</v></c></row>" + Row(4)), Unsure, -1, -1},
        {"rows without a number, one without cells",
         Sheet("<row><c r=\"A1\"><v>1</v></c></row><row></row><row><c r=\"B3\"><v>1</v></c></row><row><c r=\"C4\"><v>1</v></c></row>"), Known, 2,
         3, true},
        {"a row element after the sheet's data", Sheet(Row(1), "", "<extLst><ext><row r=\"9\"/></ext></extLst>"), Known, 1, 0, true},
        {"a row element in another element", Sheet(Row(1), "", "<extLst><row r=\"9\"><c r=\"Z9\"><v>1</v></c></row></extLst>"), Known, 1, 0,
         true},
        {"a comment that starts with a row", Sheet(Row(1) + "<!--<row r=\"2\"><c r=\"Z2\"><v>1</v></c></row>-->" + Row(3)), Known, 1, 2, true},
        {"a tag cut by a row", Sheet(Row(1) + "<x a=\"" + Row(2) + "\"/>"), Unsure, -1, -1},
        {"rows out of order across a seam", Sheet(Row(5) + Row(3)), Unsure, -1, -1},
        {"a row written twice", Sheet(Row(2) + Row(2)), Unsure, -1, -1},
        {"a long text in a cell between rows",
         Sheet(Row(1) + "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>" + std::string(200, 'x') + "</t></is></c></row>" + Row(3)), Known, 2, 2},
        {"row start tags with other spaces", Sheet("<row\tr=\"1\"><c r=\"A1\"><v>1</v></c></row><row\nr=\"2\"/><row\r\n r=\"3\" ><c r=\"B3\"><v>1</v></c></row>"),
         Known, 1, 2},
        {"elements named like a row", Sheet(Row(1) + "<rows/><rowx r=\"7\"/>" + Row(2)), Known, 1, 1},
        {"a row element with an empty number", Sheet(Row(1) + "<row r=\"\"/>" + Row(3)), Unsure, -1, -1},
        {"an empty sheet", Head + "<sheetData/></worksheet>", Known, -1, -1},
        {"a sheet cut after its rows", Head + "<sheetData>" + Row(1) + Row(2), Unsure, -1, -1},
    };
}

std::pair<std::size_t, std::size_t> SheetDataOf(const std::string &part)
{
    const std::size_t start = part.find("<sheetData");
    const std::size_t end = part.rfind("</sheetData>");
    if (start == std::string::npos || end == std::string::npos || end < start) return {0, part.size()};
    return {start, end + 12};
}

TEST(SplitExtentScan, EveryCutIntoTwoOrThreeChunksAgreesWithTheOneScan)
{
    std::vector<Case> cases = Cases();
    for (Case &c : SeamCases()) cases.push_back(std::move(c));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TXLSMeasuredExtent one = OneScan(c.Part);
        EXPECT_EQ(one.State, c.State);
        EXPECT_EQ(SplitScan(Chunks(c.Part, {}), 0).State, c.State);
        std::vector<std::string> wrong;
        for (std::size_t cut = 0; cut <= c.Part.size(); ++cut)
            if (std::string w = Disagreement(c.Part, one, {cut}, c.SplitMayBeUnsure); !w.empty()) wrong.push_back(w);
        // Three chunks: every middle chunk shorter than a row or two (which may hold no seam, or
        // seams close together) and a sample of longer ones, whose seams behave as two cuts'.
        const auto [from, to] = SheetDataOf(c.Part);
        for (std::size_t first = from; first < to; ++first)
            for (std::size_t second = first + 1; second <= to; second += second - first < 40 ? 1 : 13)
                if (std::string w = Disagreement(c.Part, one, {first, second}, c.SplitMayBeUnsure); !w.empty()) wrong.push_back(w);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " cuts disagree, the first: " << wrong.front();
    }
}

// A segment without a seam for longer than a few chunks is scanned as its chunks come; the answer
// is the same.
TEST(SplitExtentScan, ChunksWithoutSeamsForLong)
{
    const std::string part = Sheet(Row(1) + "<!--" + std::string(5000, '-') + " -->" + Row(2) + "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>" +
                                   std::string(5000, 'y') + "</t></is></c></row>" + Row(4));
    for (const std::size_t size : {7, 64, 1000}) {
        const std::vector<std::size_t> cuts = CutsEvery(size, part.size());
        for (const int workers : {0, 2}) EXPECT_EQ(Disagreement(part, OneScan(part), cuts, false, workers), "") << size << " " << workers;
        const TXLSMeasuredExtent split = SplitScan(Chunks(part, cuts), 0);
        EXPECT_EQ(split.State, Known);
        EXPECT_EQ(split.LastCol, 2);
        EXPECT_EQ(split.LastRow, 3);
    }
}

// A sheet of many rows in chunks of several sizes, on one to three workers, with what may break a
// seam in the middle of it.
TEST(SplitExtentScanWorkers, ManyChunksOnSeveralWorkersAgreeWithTheOneScan)
{
    std::string rows;
    for (int n = 1; n <= 3000; ++n) rows += Row(n);
    const std::size_t middle = rows.find("<row r=\"1500\""), next = rows.find("<row r=\"1501\""), later = rows.find("<row r=\"1550\"");
    const struct {
        const char *Name;
        std::string Part;
        TXLSMeasuredExtent::TState State;
    } cases[] = {
        {"rows in order", Sheet(rows + "<row r=\"3001\"><c r=\"F3001\"><v>1</v></c></row>"), Known},
        {"a row out of order", Sheet(rows.substr(0, middle) + Row(7) + rows.substr(middle)), Unsure},
        {"a row without a number", Sheet(rows.substr(0, middle) + "<row/>" + rows.substr(next)), Known},
        {"rows in a comment", Sheet(rows.substr(0, middle) + "<!--" + rows.substr(middle, later - middle) + "-->" + rows.substr(later)), Known},
        {"cut short", Head + "<sheetData>" + rows, Unsure},
    };
    for (const auto &c : cases) {
        const TXLSMeasuredExtent one = OneScan(c.Part);
        ASSERT_EQ(one.State, c.State) << c.Name;
        for (const std::size_t size : {97, 1000, 4096}) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = size; at < c.Part.size(); at += size + at % 13) cuts.push_back(at);
            for (const int workers : {1, 2, 3})
                EXPECT_EQ(Disagreement(c.Part, one, cuts, true, workers), "") << c.Name << ", chunks of " << size << ", " << workers << " workers";
        }
    }
    const std::string inOrder = cases[0].Part;
    const std::vector<std::size_t> cuts = CutsEvery(4096, inOrder.size());
    const TXLSMeasuredExtent split = SplitScan(Chunks(inOrder, cuts), 3);
    EXPECT_EQ(split.State, Known);
    EXPECT_EQ(split.LastCol, 5);
    EXPECT_EQ(split.LastRow, 3000);
}

// A part that fails half-way, or a scan given up before its end, stops and joins the workers.
TEST(SplitExtentScanWorkers, FailingOrGivingUpHalfWayStopsTheWorkers)
{
    std::string rows;
    for (int n = 1; n <= 2000; ++n) rows += Row(n);
    const std::vector<std::size_t> cuts = CutsEvery(500, rows.size());
    const std::vector<TXLSSharedChunk> chunks = Chunks(Head + "<sheetData>" + rows, cuts);
    for (const bool fail : {true, false}) {
        TXLSSplitExtentScan scan(3);
        for (std::size_t i = 0; i < chunks.size() / 2; ++i) scan.Feed(chunks[i]);
        if (!fail) continue;  // destroyed with segments in flight
        scan.Fail();
        EXPECT_EQ(scan.Result().State, Unsure);
        scan.Feed(chunks[chunks.size() / 2]);
        scan.End();
        EXPECT_EQ(scan.Result().State, Unsure);
    }
    // every chunk was let go
    for (const TXLSSharedChunk &chunk : chunks) EXPECT_EQ(chunk.use_count(), 1);
}

// Every worksheet of the workbooks at hand, in small chunks: the split answer is the one scan's, or
// unsure at a seam that says so.
TEST(SplitExtentScan, WorksheetsOfRealWorkbooks)
{
    QStringList folders{testenv::testDataDir()};
    if (const QString corpus = testenv::corpusDir(); !corpus.isEmpty()) folders << corpus;
    int sheets = 0, known = 0;
    for (const QString &folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            TXLSZipArchive zip;
            try {
                zip.OpenRead(&file);
            } catch (...) {
                continue;  // damaged; the corpus test sees it refused
            }
            for (int i = 0; i < zip.Count(); ++i) {
                const TXLSZipFile &entry = zip.Items(i);
                if (!entry.Name.contains(QLatin1String("worksheets/")) || !entry.Name.endsWith(QLatin1String(".xml")) ||
                    entry.Encrypted() || entry.UncompressedSize > (std::uint64_t(16) << 20))
                    continue;
                std::string part;
                try {
                    auto reader = zip.OpenEntry(i);
                    char buffer[65536];
                    for (std::int64_t got; (got = reader->Read(buffer, sizeof buffer)) > 0;) part.append(buffer, static_cast<std::size_t>(got));
                } catch (...) {
                    continue;  // damaged
                }
                ++sheets;
                const TXLSMeasuredExtent one = OneScan(part);
                known += one.State == Known;
                for (const std::size_t size : {61, 509, 4096}) {
                    const std::vector<std::size_t> cuts = CutsEvery(size, part.size());
                    EXPECT_EQ(Disagreement(part, one, cuts, true), "") << path.toStdString() << " " << entry.Name.toStdString() << ", chunks of " << size;
                }
            }
        }
    }
    std::printf("%d worksheets, %d measured known\n", sheets, known);
    EXPECT_GT(sheets, 0);
}

}  // namespace
