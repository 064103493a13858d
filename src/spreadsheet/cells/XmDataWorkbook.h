#pragma once
// Workbook-level model: the sheet list as the workbook part names it and the workbook properties
// the rendering needs.
#include <QString>
#include <vector>

// A sheet as the Open XML workbook part lists it, before its part is read.
struct TXmSheet {
    QString Name;
    int SheetId = -1;
    int State = 0;   // 0 visible
    QString RId;
};

class TXmDataWorkbook {
public:
    void Clear() { *this = TXmDataWorkbook(); }

    // Dates count from 1 January 1904 instead of 30 December 1899 (DATEMODE, workbookPr date1904).
    bool Date1904 = false;
    std::vector<TXmSheet> Sheets;
};
