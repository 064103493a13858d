// The packed result rows give every cell back as it went in: null apart from empty, lengths that
// need one, two or three length bytes, a cell larger than a storage block, and a replaced row.
#include "mysql/db/UResultRows.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

struct TCellCase {
    const char *What;
    std::optional<QByteArray> Value;
};

TEST(ResultRows, EveryCellComesBackAsItWentIn)
{
    const std::vector<TCellCase> cases = {
        {"null", std::nullopt},
        {"empty", QByteArray("")},
        {"short", QByteArray("abc")},
        {"127 bytes", QByteArray(127, 'a')},
        {"128 bytes", QByteArray(128, 'b')},
        {"20000 bytes", QByteArray(20000, 'c')},
        {"bytes with zeros", QByteArray("a\0b\0", 4)},
        {"larger than a block", QByteArray(1024 * 1024 + 5, 'd')},
    };
    const int columns = static_cast<int>(cases.size());
    TResultRows rows;
    rows.SetColumnCount(columns);
    std::vector<const char *> values(cases.size());
    std::vector<unsigned long> lengths(cases.size());
    // Each row holds the cases turned by its number, so rows differ and blocks fill up.
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < columns; ++c) {
            const TCellCase &cell = cases[static_cast<size_t>((c + r) % columns)];
            values[static_cast<size_t>(c)] = cell.Value ? cell.Value->constData() : nullptr;
            lengths[static_cast<size_t>(c)] = cell.Value ? static_cast<unsigned long>(cell.Value->size()) : 0;
        }
        rows.Append(values.data(), lengths.data());
    }
    ASSERT_EQ(rows.Count(), 40);
    for (int r : {0, 1, 20, 39}) {
        for (int c = 0; c < columns; ++c) {
            const TCellCase &expected = cases[static_cast<size_t>((c + r) % columns)];
            SCOPED_TRACE(std::string(expected.What) + " at row " + std::to_string(r));
            const auto cell = rows.Cell(r, c);
            ASSERT_EQ(cell.has_value(), expected.Value.has_value());
            if (cell) {
                EXPECT_TRUE(*cell == QByteArrayView(*expected.Value));
            }
        }
    }
    EXPECT_FALSE(rows.Cell(40, 0).has_value()) << "no such row";
    EXPECT_FALSE(rows.Cell(0, columns).has_value()) << "no such column";

    std::vector<std::optional<QByteArray>> replaced(cases.size(), QByteArray("new"));
    replaced[0] = std::nullopt;
    rows.Replace(20, replaced);
    EXPECT_FALSE(rows.Cell(20, 0).has_value());
    EXPECT_TRUE(*rows.Cell(20, 1) == QByteArrayView("new"));
    EXPECT_TRUE(*rows.Cell(21, 1) == QByteArrayView(*cases[(1 + 21) % columns].Value)) << "its neighbours stay";
    rows.Clear();
    EXPECT_EQ(rows.Count(), 0);
}

}  // namespace
