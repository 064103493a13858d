#pragma once
// Builds small .xlsx packages in memory for tests: the usual parts of a one- or more-sheet
// workbook, each replaceable, so a test shows one fault with everything else in order.
#include "ZipBuilder.h"

#include <QFile>

#include <map>
#include <string>

namespace xlsxtest {

inline const std::string kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

inline std::string Worksheet(const std::string &rows, const std::string &before = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" +
           kRelNs + "\">" + before + "<sheetData>" + rows + "</sheetData></worksheet>";
}

inline std::string SharedStrings(const std::string &items)
{
    return "<sst xmlns=\"" + kMainNs + "\">" + items + "</sst>";
}

// Styles with count cell formats; format i uses number format id numFmtIds[i] when given.
inline std::string Styles(int count, const std::string &numFmts = "")
{
    std::string xfs;
    for (int i = 0; i < count; ++i) xfs += "<xf numFmtId=\"" + std::to_string(i == 2 ? 14 : 0) + "\" fontId=\"0\" xfId=\"0\"/>";
    return "<styleSheet xmlns=\"" + kMainNs + "\">" + numFmts + "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
           std::to_string(count) + "\">" + xfs + "</cellXfs></styleSheet>";
}

struct Package {
    // part name -> content; every part can be replaced or removed before Build
    std::map<std::string, std::string> Parts;

    Package()
    {
        Parts["[Content_Types].xml"] =
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "</Types>";
        Parts["_rels/.rels"] = Rels({{"rId1", kRelTypes + "officeDocument", "xl/workbook.xml"}});
        Parts["xl/workbook.xml"] = Workbook({{"Sheet1", "rId1"}});
        Parts["xl/_rels/workbook.xml.rels"] = Rels({{"rId1", kRelTypes + "worksheet", "worksheets/sheet1.xml"},
                                                    {"rId2", kRelTypes + "sharedStrings", "sharedStrings.xml"},
                                                    {"rId3", kRelTypes + "styles", "styles.xml"}});
        Parts["xl/worksheets/sheet1.xml"] = Worksheet("");
        Parts["xl/sharedStrings.xml"] = SharedStrings("<si><t>first</t></si>");
        Parts["xl/styles.xml"] = Styles(4);
    }

    struct Rel {
        std::string Id, Type, Target;
    };
    static std::string Rels(const std::vector<Rel> &rels)
    {
        std::string s = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (const Rel &r : rels) s += "<Relationship Id=\"" + r.Id + "\" Type=\"" + r.Type + "\" Target=\"" + r.Target + "\"/>";
        return s + "</Relationships>";
    }
    static std::string Workbook(const std::vector<std::pair<std::string, std::string>> &sheets, const std::string &extra = "")
    {
        std::string s = "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">" + extra + "<sheets>";
        int id = 1;
        for (const auto &[name, rid] : sheets)
            s += "<sheet name=\"" + name + "\" sheetId=\"" + std::to_string(id++) + "\" r:id=\"" + rid + "\"/>";
        return s + "</sheets></workbook>";
    }

    QByteArray Build() const
    {
        ziptest::Builder b;
        for (const auto &[name, content] : Parts) b.Add(name.c_str(), content);
        return b.Build();
    }
};

// The rows of an orders sheet for the big-sheet read tests: row 1 titles (Id, Kind, Note, Amount,
// Day, Twice), then an id, a shared text, an inline note, a number with decimals, a date (style 2)
// and a formula. firstCell replaces the id cell when not empty.
inline std::string OrdersTitleRow()
{
    return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Id</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Kind</t></is></c>"
           "<c r=\"C1\" t=\"inlineStr\"><is><t>Note</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>Amount</t></is></c>"
           "<c r=\"E1\" t=\"inlineStr\"><is><t>Day</t></is></c><c r=\"F1\" t=\"inlineStr\"><is><t>Twice</t></is></c></row>";
}

inline std::string OrdersRow(int r, const std::string &note, const std::string &firstCell = "")
{
    const std::string n = std::to_string(r);
    const std::string first = firstCell.empty() ? "<c r=\"A" + n + "\"><v>" + n + "</v></c>" : firstCell;
    return "<row r=\"" + n + "\">" + first + "<c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 2) + "</v></c>" +
           "<c r=\"C" + n + "\" t=\"inlineStr\"><is><t>" + note + "</t></is></c><c r=\"D" + n + "\"><v>" + n +
           ".25</v></c><c r=\"E" + n + "\" s=\"2\"><v>" + std::to_string(40000 + r) + "</v></c><c r=\"F" + n + "\"><f>A" + n +
           "*2</f><v>" + std::to_string(2 * r) + "</v></c></row>";
}

// Writes a one-sheet orders workbook (its shared strings "retail" and "trade") with the given sheet
// part to path; false when the file cannot be written.
inline bool WriteOrdersWorkbook(const QString &path, const std::string &sheet)
{
    Package package;
    package.Parts["xl/sharedStrings.xml"] = SharedStrings("<si><t>retail</t></si><si><t>trade</t></si>");
    package.Parts["xl/worksheets/sheet1.xml"] = sheet;
    QFile file(path);
    const QByteArray bytes = package.Build();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace xlsxtest
