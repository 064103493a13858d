#pragma once
// Builds small .xlsx packages in memory for tests: the usual parts of a one- or more-sheet
// workbook, each replaceable, so a test shows one fault with everything else in order.
#include "ZipBuilder.h"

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

}  // namespace xlsxtest
