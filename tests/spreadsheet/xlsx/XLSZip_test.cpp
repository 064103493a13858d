// The zip reader: entries of real and crafted archives, and the checks that stop damaged or
// hostile ones.
#include "spreadsheet/xlsx/XLSZip.h"

#include "spreadsheet/xlsx/XLSBookZip.h"

#include "ZipBuilder.h"
#include "frame/base/UException.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <variant>
#include <zlib.h>

namespace {

QByteArray ReadAll(TXLSZipArchive &zip, const QString &name)
{
    auto reader = zip.OpenFile(name);
    QByteArray out;
    char buf[1000];
    for (;;) {
        const auto got = reader->Read(buf, sizeof buf);
        if (got <= 0) break;
        out.append(buf, static_cast<qsizetype>(got));
    }
    return out;
}

struct OpenedZip {
    QByteArray Bytes;
    QBuffer Device;
    TXLSZipArchive Zip;
    explicit OpenedZip(const QByteArray &bytes, const TXLSZipLimits &limits = TXLSZipLimits()) : Bytes(bytes)
    {
        Device.setBuffer(&Bytes);
        Device.open(QIODevice::ReadOnly);
        Zip.SetLimits(limits);
        Zip.OpenRead(&Device);
    }
};

QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("no error");
}

std::string Repeated(const std::string &piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(ZipReader, StoredAndDeflatedEntriesReadBack)
{
    ziptest::Builder b;
    const std::string big = Repeated("<row r=\"1\"><c><v>12345</v></c></row>", 20000);
    b.Add("xl/workbook.xml", big, true);
    b.Add("docProps/app.xml", "stored text", false);
    b.Add("empty.txt", "", false);
    OpenedZip z(b.Build());
    ASSERT_EQ(z.Zip.Count(), 3);
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("xl/workbook.xml")).toStdString(), big);
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("docProps/app.xml")), QByteArray("stored text"));
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("empty.txt")), QByteArray());
    EXPECT_EQ(z.Zip.IndexOf(QStringLiteral("XL/WORKBOOK.XML")), 0);
    EXPECT_EQ(z.Zip.IndexOf(QStringLiteral("xl\\workbook.xml")), -1);
    EXPECT_EQ(ErrorOf([&] { z.Zip.OpenFile(QStringLiteral("missing.xml")); }), QStringLiteral("Can not find file missing.xml in ZIP"));
}

TEST(ZipReader, TwoEntriesReadInterleavedShareTheDevice)
{
    ziptest::Builder b;
    const std::string one = Repeated("abcdefghij", 50000), two = Repeated("0123456789", 50000);
    b.Add("one", one);
    b.Add("two", two);
    OpenedZip z(b.Build());
    auto r1 = z.Zip.OpenFile(QStringLiteral("one"));
    auto r2 = z.Zip.OpenFile(QStringLiteral("two"));
    std::string got1, got2;
    char buf[4096];
    for (;;) {
        const auto a = r1->Read(buf, sizeof buf);
        got1.append(buf, static_cast<std::size_t>(a));
        const auto c = r2->Read(buf, sizeof buf);
        got2.append(buf, static_cast<std::size_t>(c));
        if (a == 0 && c == 0) break;
    }
    EXPECT_EQ(got1, one);
    EXPECT_EQ(got2, two);
}

// A twin reads the same bytes on another thread while its first reader reads (the device is shared
// under a lock), counts nothing against the bound on what a workbook inflates (the first reader
// counts that data) and tells no checksum: stored and deflated, with a wrong checksum.
TEST(ZipReader, ATwinReadsTheSameBytesOnAnotherThreadAndCountsNothing)
{
    const std::string text = Repeated("<row><c><v>3.25</v></c><c t=\"s\"><v>17</v></c></row>", 40000);
    for (const bool deflated : {true, false}) {
        ziptest::Builder b;
        b.Add("sheet.xml", text, deflated).DeclaredCrc = 1234;
        TXLSZipLimits limits;
        limits.MaxTotalInflated = text.size() + text.size() / 2;
        OpenedZip z(b.Build(), limits);
        auto reader = z.Zip.OpenFile(QStringLiteral("sheet.xml"));
        auto twin = reader->Twin();
        auto readWhole = [](TXLSZipEntryReader &r) {
            std::string out;
            char buf[3000];
            for (std::int64_t got; (got = r.Read(buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(got));
            return out;
        };
        std::string twinText;
        std::thread other([&] { twinText = readWhole(*twin); });
        const std::string readerText = readWhole(*reader);
        other.join();
        EXPECT_EQ(readerText, text) << deflated;
        EXPECT_EQ(twinText, text) << deflated;
        EXPECT_TRUE(reader->ChecksumDiffers()) << deflated;
        EXPECT_FALSE(twin->ChecksumDiffers()) << deflated;
        // the twin's bytes were not counted: the bound is reached by a second count of the first's
        EXPECT_TRUE(ErrorOf([&] { ReadAll(z.Zip, QStringLiteral("sheet.xml")); }).contains(QStringLiteral("inflates to more than")));
    }
}

TEST(ZipReader, EndRecordFoundBehindLongComments)
{
    for (int length : {100, 60000, 65535}) {
        ziptest::Builder b;
        b.Add("a.xml", "<a/>");
        b.Comment = QByteArray(length, 'c');
        b.Comment.replace(0, 4, "PK\x05\x06");  // a false signature inside the comment
        OpenedZip z(b.Build());
        EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("a.xml")), QByteArray("<a/>")) << length;
    }
}

TEST(ZipReader, WithoutEndRecordTheLocalHeadersAreWalked)
{
    ziptest::Builder b;
    b.Add("a.xml", "<a/>");
    b.Add("b.xml", "<b/>", false);
    b.WithCentralDirectory = false;
    OpenedZip z(b.Build());
    ASSERT_EQ(z.Zip.Count(), 2);
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("b.xml")), QByteArray("<b/>"));
}

TEST(ZipReader, Zip64RecordsAreRead)
{
    ziptest::Builder b;
    b.Zip64 = true;
    b.Add("a.xml", Repeated("<a/>", 1000));
    b.Add("b.xml", "<b/>", false);
    OpenedZip z(b.Build());
    ASSERT_EQ(z.Zip.Count(), 2);
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("a.xml")).size(), 4000);
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("b.xml")), QByteArray("<b/>"));
}

TEST(ZipReader, DataDescriptorEntryUsesTheCentralSizes)
{
    ziptest::Builder b;
    b.Add("a.xml", Repeated("x", 5000)).ExtraFlags = 8;
    b.Add("b.xml", "<b/>");
    OpenedZip z(b.Build());
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("a.xml")).size(), 5000);
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("b.xml")), QByteArray("<b/>"));
}

struct DamageCase {
    const char *name;
    std::function<void(ziptest::Builder &)> damage;
    const char *openMessage;  // expected when opening the archive fails; nullptr when it opens
    const char *readMessage;  // expected when reading "a.xml"
};

const DamageCase kDamageCases[] = {
    {"declared size too small", [](ziptest::Builder &b) { b.Add("a.xml", Repeated("y", 1000)).DeclaredSize = 10; }, nullptr,
     "more data than its declared size of 10 bytes"},
    {"declared size too large", [](ziptest::Builder &b) { b.Add("a.xml", "<a/>").DeclaredSize = 100; }, nullptr,
     "holds 4 bytes instead of its declared 100"},
    {"stored sizes differ", [](ziptest::Builder &b) { b.Add("a.xml", "<a/>", false).DeclaredSize = 3; }, nullptr,
     "a stored entry whose sizes differ"},
    {"encrypted", [](ziptest::Builder &b) { b.Add("a.xml", "<a/>").ExtraFlags = 1; }, nullptr, "is encrypted"},
    {"bzip2 method", [](ziptest::Builder &b) { b.Add("a.xml", "<a/>", false).Method = 12; }, nullptr, "ZIP file is not open"},
    {"overlapping entries",
     [](ziptest::Builder &b) {
         b.Add("a.xml", "<a/>");
         b.Add("b.xml", "<a/>").SharesDataWith = 0;
     },
     "overlap", nullptr},
};

class ZipDamage : public ::testing::TestWithParam<DamageCase> {};

// Writers that separate folders with a backslash: the entries are found under their "/" names.
TEST(ZipReader, BackslashNamesAreFoundUnderSlashNames)
{
    ziptest::Builder b;
    b.Add("xl\\worksheets\\sheet1.xml", "<a/>");
    b.Add("docProps\\app.xml", "stored", false);
    OpenedZip z(b.Build());
    EXPECT_EQ(z.Zip.Items(0).Name, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("xl/worksheets/sheet1.xml")), QByteArray("<a/>"));
    EXPECT_EQ(ReadAll(z.Zip, QStringLiteral("DOCPROPS/app.xml")), QByteArray("stored"));
}

// Data that inflates whole is read although its checksum differs; the reader of the part is told.
TEST(ZipReader, WrongChecksumIsReadAndTold)
{
    for (bool deflated : {true, false}) {
        ziptest::Builder b;
        b.Add("a.xml", "<a>data</a>", deflated).DeclaredCrc = 1234;
        b.Add("b.xml", "<b/>", deflated);
        OpenedZip z(b.Build());
        QStringList warnings;
        z.Zip.OnWarning = [&](const QString &text) { warnings << text; };
        auto a = std::make_unique<TXLSOwnerStream>(z.Zip.OpenFile(QStringLiteral("a.xml")), QStringLiteral("a.xml"));
        EXPECT_EQ(a->ReadAll(), QByteArray("<a>data</a>")) << deflated;
        char rest[8];
        EXPECT_EQ(a->ReadBytes(rest, sizeof rest), 0);
        auto bStream = std::make_unique<TXLSOwnerStream>(z.Zip.OpenFile(QStringLiteral("b.xml")), QStringLiteral("b.xml"));
        EXPECT_EQ(bStream->ReadAll(), QByteArray("<b/>"));
        EXPECT_EQ(bStream->ReadBytes(rest, sizeof rest), 0);
        EXPECT_EQ(warnings, QStringList{QStringLiteral("ZIP entry a.xml: its CRC-32 does not match; the part is read as it inflated")})
            << deflated;
    }
}

TEST_P(ZipDamage, RefusedWithClearMessage)
{
    const DamageCase &c = GetParam();
    ziptest::Builder b;
    c.damage(b);
    const QByteArray bytes = b.Build();
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    TXLSZipArchive zip;
    const QString openError = ErrorOf([&] { zip.OpenRead(&device); });
    if (c.openMessage) {
        EXPECT_TRUE(openError.contains(QLatin1String(c.openMessage))) << openError.toStdString();
        return;
    }
    ASSERT_EQ(openError, QStringLiteral("no error"));
    const QString readError = ErrorOf([&] { ReadAll(zip, QStringLiteral("a.xml")); });
    EXPECT_TRUE(readError.contains(QLatin1String(c.readMessage))) << readError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipDamage, ::testing::ValuesIn(kDamageCases), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Sheet-like text of `size` bytes: rows of numbers from a fixed sequence, so that it compresses
// as a real part does, matches and literals mixed.
QByteArray SheetText(qsizetype size)
{
    QByteArray out;
    std::uint32_t x = 12345;
    for (int row = 1; out.size() < size; ++row) {
        out += "<row r=\"" + QByteArray::number(row) + "\">";
        for (int c = 0; c < 4; ++c) {
            x = x * 1103515245u + 12345u;
            out += "<c><v>" + QByteArray::number(x >> 20) + "</v></c>";
        }
        out += "</row>";
    }
    out.truncate(size);
    return out;
}

// A raw deflate stream of the data; flushEvery > 0 ends a block (and adds an empty stored one) every
// so many bytes; a dictionary is one the stream's matches may reach into.
QByteArray RawDeflate(const QByteArray &data, int level = 6, int strategy = Z_DEFAULT_STRATEGY, qsizetype flushEvery = 0,
                      const QByteArray &dictionary = QByteArray())
{
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -15, 8, strategy);
    if (!dictionary.isEmpty())
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(dictionary.constData()), static_cast<uInt>(dictionary.size()));
    QByteArray out;
    char buf[16384];
    for (qsizetype at = 0;;) {
        const qsizetype step = flushEvery > 0 ? std::min(flushEvery, data.size() - at) : data.size() - at;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData() + at));
        zs.avail_in = static_cast<uInt>(step);
        at += step;
        const int flush = at == data.size() ? Z_FINISH : Z_FULL_FLUSH;
        int rc;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buf);
            zs.avail_out = sizeof buf;
            rc = deflate(&zs, flush);
            out.append(buf, static_cast<qsizetype>(sizeof buf - zs.avail_out));
        } while (flush == Z_FINISH ? rc != Z_STREAM_END : zs.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&zs);
    return out;
}

// What zlib makes of a raw deflate stream: its bytes when it reaches the stream's end, else nothing.
std::optional<QByteArray> ZlibInflated(const QByteArray &stream)
{
    z_stream zs{};
    inflateInit2(&zs, -15);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    zs.avail_in = static_cast<uInt>(stream.size());
    QByteArray out;
    char buf[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, static_cast<qsizetype>(sizeof buf - zs.avail_out));
    } while (rc == Z_OK);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? std::optional(out) : std::nullopt;
}

struct InflateCase {
    const char *name;
    QByteArray (*data)();
    QByteArray (*stream)(const QByteArray &data);  // its stored bytes, perhaps damaged; nullptr: RawDeflate(data)
    const char *refusal;  // in the message when the stream is refused (zlib refuses it too); nullptr: read whole
};

const InflateCase kInflateCases[] = {
    {"sheet text", [] { return SheetText(300000); }, nullptr, nullptr},
    {"stored blocks inside deflate", [] { return SheetText(200000); }, [](const QByteArray &d) { return RawDeflate(d, 0); }, nullptr},
    {"many tiny blocks", [] { return SheetText(20000); }, [](const QByteArray &d) { return RawDeflate(d, 6, Z_DEFAULT_STRATEGY, 3); },
     nullptr},
    {"fixed codes", [] { return SheetText(100000); }, [](const QByteArray &d) { return RawDeflate(d, 6, Z_FIXED); }, nullptr},
    {"long matches", [] { return QByteArray(150000, 'a') + SheetText(1000) + QByteArray(70000, 'b'); },
     [](const QByteArray &d) { return RawDeflate(d, 9); }, nullptr},
    {"exactly one chunk", [] { return SheetText(65536); }, nullptr, nullptr},
    {"empty", [] { return QByteArray(""); }, nullptr, nullptr},
    {"truncated", [] { return SheetText(100000); }, [](const QByteArray &d) { return RawDeflate(d).first(RawDeflate(d).size() / 2); },
     "ends early"},
    {"last byte missing", [] { return SheetText(100000); }, [](const QByteArray &d) { return RawDeflate(d).chopped(1); }, "ends early"},
    {"no bytes at all", [] { return SheetText(100); }, [](const QByteArray &) { return QByteArray(""); }, "ends early"},
    {"invalid block type", [] { return SheetText(1000); }, [](const QByteArray &d) { return QByteArray("\x07", 1) + RawDeflate(d); },
     "is corrupt"},
    {"matches into a dictionary it lacks", [] { return SheetText(3000).mid(1000); },
     [](const QByteArray &d) { return RawDeflate(d, 6, Z_DEFAULT_STRATEGY, 0, SheetText(1000)); }, "is corrupt"},
};

class ZipInflate : public ::testing::TestWithParam<InflateCase> {};

// Up to `chunk` bytes a call, until the end or damage: the bytes, or the message of the damage.
std::variant<QByteArray, QString> ReadInChunks(TXLSZipEntryReader &reader, std::int64_t chunk)
{
    QByteArray out;
    std::vector<char> buf(static_cast<std::size_t>(chunk));
    try {
        for (std::int64_t got; (got = reader.Read(buf.data(), chunk)) > 0;) out.append(buf.data(), static_cast<qsizetype>(got));
    } catch (const Exception &e) {
        return e.Message();
    }
    return out;
}

// Deflate streams of every kind a writer makes, whole and damaged, read a byte at a time up to a
// megabyte at a time, by a reader and by its twin: the same bytes as zlib gives, a checksum that
// agrees, or the same refusal. A call that fills its buffer exactly at the end of the compressed
// bytes leaves the stream's end (or the rest of a match) for the next call, which must not be
// taken for data that ends early.
TEST_P(ZipInflate, ReadsAsZlibDoesInChunksOfEverySize)
{
    const InflateCase &c = GetParam();
    const QByteArray data = c.data();
    const QByteArray stream = c.stream ? c.stream(data) : RawDeflate(data);
    const std::optional<QByteArray> zlib = ZlibInflated(stream);
    ASSERT_EQ(zlib.has_value(), c.refusal == nullptr) << "zlib reads the case otherwise";
    ASSERT_TRUE(!zlib || *zlib == data);

    ziptest::Builder b;
    b.Add("sheet.xml", data).Payload = stream;
    OpenedZip z(b.Build());
    for (const std::int64_t chunk : {std::int64_t(1), std::int64_t(7), std::int64_t(4096), std::int64_t(65536), std::int64_t(1) << 20}) {
        auto reader = z.Zip.OpenFile(QStringLiteral("sheet.xml"));
        auto twin = reader->Twin();
        for (TXLSZipEntryReader *r : {reader.get(), twin.get()}) {
            const auto got = ReadInChunks(*r, chunk);
            const char *who = r == twin.get() ? "twin" : "reader";
            if (c.refusal) {
                ASSERT_TRUE(std::holds_alternative<QString>(got)) << who << " " << chunk;
                EXPECT_TRUE(std::get<QString>(got).contains(QLatin1String(c.refusal))) << std::get<QString>(got).toStdString();
            } else {
                ASSERT_TRUE(std::holds_alternative<QByteArray>(got)) << who << " " << chunk << ": " << std::get<QString>(got).toStdString();
                EXPECT_TRUE(std::get<QByteArray>(got) == data) << who << " " << chunk;
                EXPECT_TRUE(r->AtEnd()) << who << " " << chunk;
                EXPECT_FALSE(r->ChecksumDiffers()) << who << " " << chunk;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ZipInflate, ::testing::ValuesIn(kInflateCases), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Small parts (relationships, properties) of every length up to a few hundred bytes, read a few
// bytes at a time: the inflater takes a part's last compressed byte while it still owes output
// (the last literal, the rest of a match), which comes on the next call with no input left.
TEST(ZipReader, SmallPartsReadAFewBytesAtATime)
{
    for (int length = 0; length < 400; length += 3) {
        const QByteArray text = "<Relationships>" + SheetText(length) + QByteArray(length % 37, 'a') + "</Relationships>";
        ziptest::Builder b;
        b.Add("a.rels", text);
        OpenedZip z(b.Build());
        for (const std::int64_t chunk : {1, 2, 7}) {
            auto reader = z.Zip.OpenFile(QStringLiteral("a.rels"));
            const auto got = ReadInChunks(*reader, chunk);
            ASSERT_TRUE(std::holds_alternative<QByteArray>(got)) << length << " " << chunk << ": " << std::get<QString>(got).toStdString();
            EXPECT_TRUE(std::get<QByteArray>(got) == text) << length << " " << chunk;
            EXPECT_FALSE(reader->ChecksumDiffers()) << length << " " << chunk;
        }
    }
}

TEST(ZipReader, NotAZipFileIsRefused)
{
    for (const QByteArray &bytes : {QByteArray("just some text that is not a zip archive at all"),
                                    QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'), QByteArray()}) {
        QByteArray copy = bytes;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        TXLSZipArchive zip;
        const QString error = ErrorOf([&] { zip.OpenRead(&device); });
        EXPECT_TRUE(error.startsWith(QStringLiteral("File is not a valid ZIP file"))) << error.toStdString();
    }
}

// Every prefix of an archive is a truncated download: it must fail cleanly or read correctly.
TEST(ZipReader, TruncatedArchivesFailCleanly)
{
    ziptest::Builder b;
    b.Add("a.xml", Repeated("<r>1</r>", 300));
    b.Add("b.xml", "<b/>", false);
    const QByteArray whole = b.Build();
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QByteArray part = whole.left(cut);
        QBuffer device(&part);
        device.open(QIODevice::ReadOnly);
        TXLSZipArchive zip;
        try {
            zip.OpenRead(&device);
            for (int i = 0; i < zip.Count(); ++i) ReadAll(zip, zip.Items(i).Name);
        } catch (const Exception &) {
        }
    }
}

TEST(ZipReader, ZipBombStopsAtTheLimits)
{
    ziptest::Builder b;
    b.Add("bomb1.xml", std::string(20 * 1024 * 1024, '\0'));
    b.Add("bomb2.xml", std::string(20 * 1024 * 1024, '\0'));
    TXLSZipLimits entryLimit;
    entryLimit.MaxEntrySize = 1024 * 1024;
    OpenedZip z1(b.Build(), entryLimit);
    EXPECT_TRUE(ErrorOf([&] { ReadAll(z1.Zip, QStringLiteral("bomb1.xml")); }).contains(QStringLiteral("is too large")));

    TXLSZipLimits totalLimit;
    totalLimit.MaxTotalInflated = 30 * 1024 * 1024;
    OpenedZip z2(b.Build(), totalLimit);
    ReadAll(z2.Zip, QStringLiteral("bomb1.xml"));
    EXPECT_TRUE(ErrorOf([&] { ReadAll(z2.Zip, QStringLiteral("bomb2.xml")); }).contains(QStringLiteral("inflates to more than")));
}

TEST(ZipReader, TooManyEntriesRefusedBeforeReadingThem)
{
    ziptest::Builder b;
    for (int i = 0; i < 20; ++i) b.Add(QByteArray::number(i), "x");
    TXLSZipLimits limits;
    limits.MaxEntries = 10;
    EXPECT_TRUE(ErrorOf([&] { OpenedZip z(b.Build(), limits); }).contains(QStringLiteral("more than the limit of 10")));
}

}  // namespace
