// Every number format that real workbooks of the corpus define must parse and render without
// failing: the formats are collected from the styles part of each .xlsx by Python's zipfile.
#include "spreadsheet/cells/XLSMask.h"
#include "spreadsheet/cells/XLSNumberText.h"

#include "frame/base/UFormatSettings.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Prints each distinct format of the .xlsx and .xlsm files below the folder given as argument.
// Escaping keeps a format with a line break on one output line. A workbook that can't be read is
// skipped silently, so exit code 0 does not show that formats were found.
const char *CollectFormats = R"PY(
import glob, html, os, re, sys, zipfile
seen = set()
for path in sorted(glob.glob(os.path.join(sys.argv[1], "**", "*.xls[xm]"), recursive=True)):
    try:
        with zipfile.ZipFile(path) as z:
            for name in z.namelist():
                if name.lower().endswith("styles.xml"):
                    text = z.read(name).decode("utf-8", "replace")
                    for m in re.finditer(r'formatCode="([^"]*)"', text):
                        seen.add(html.unescape(m.group(1)))
    except Exception:
        pass
for f in sorted(seen):
    sys.stdout.write(f.replace("\\", "\\\\").replace("\n", "\\n") + "\n")
)PY";

TEST(CorpusFormats, EveryFormatOfTheCorpusRenders)
{
    REQUIRE_CORPUS(corpus);
    QProcess python;
    python.start(testenv::systemPython(), {QStringLiteral("-c"), QString::fromUtf8(CollectFormats), corpus});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Without this lower bound the loop below would pass on an empty list, as the script succeeds
    // even when it finds nothing.
    ASSERT_GT(lines.size(), 20) << "too few formats found in " << corpus.toStdString();

    const TFormatSettings settings[] = {TFormatSettings::EnglishUS(), TFormatSettings::GermanDE()};
    // Zero, both signs, a fraction, extremes of size and non-finite values; 45000.75 taken as a
    // date serial carries 0.75 of a day, 18:00.
    const double values[] = {0, 1, -1, 0.5, 1234.5678, -98765.4321, 45000.75, 1e-9, 1e15, 1e300,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (QString line : lines) {
        line.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        const TExcelMask mask(line);
        for (const TFormatSettings &s : settings)
            for (double value : values) {
                const QString text = mask.Format(value, s);
                // Only the length is checked, not the text: 1e300 written out has 301 digits,
                // about 400 characters with thousands separators.
                EXPECT_LT(text.size(), 2000) << line.toStdString() << " " << value;
            }
    }
}

}  // namespace
