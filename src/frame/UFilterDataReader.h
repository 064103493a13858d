/*
 * Gives decorators a default that passes calls on to another reader, so a subclass overrides just
 * the calls it changes. Since Inner may itself be a decorator, they can be stacked, and a call
 * then travels down the chain.
 */
#pragma once
// A reader that forwards everything to an inner reader it does not own; the base of the column
// and row-window decorators.
#include "frame/UDataReader.h"

class TFilterDataReader : public TDataReader {
public:
    // The pointer is used unchecked, so it must not be null, and the inner reader must outlive
    // this one.
    explicit TFilterDataReader(TDataReader *inner) : Inner(inner) {}

    int GetRowIndex() override { return Inner->GetRowIndex(); }
    TRowPosition GetPosition() override { return Inner->GetPosition(); }
    bool GetHasHeader() override { return Inner->GetHasHeader(); }
    // "FilterDataReader class <name>\r\n <inner reader's Describe>"
    QString Describe() override;
    void Open() override { Inner->Open(); }
    void Close() override { Inner->Close(); }
    void GotoIndex(int index) override { Inner->GotoIndex(index); }
    bool HasData() override { return Inner->HasData(); }
    void Next() override { Inner->Next(); }
    QString GetFieldName(int column) override { return Inner->GetFieldName(column); }
    // The value methods each go straight to Inner and do not come back through an override of
    // GetValue. A subclass that renumbers columns must therefore treat GetFieldName,
    // FilteredValue, GetTypedValue and FilteredCell too.
    QString GetValue(int column) override { return Inner->GetValue(column); }
    QString FilteredValue(int column) override { return Inner->FilteredValue(column); }
    bool GetTypedValue(int column, TCellValue &cell) override { return Inner->GetTypedValue(column, cell); }
    QString FilteredCell(int column, TCellValue &cell) override { return Inner->FilteredCell(column, cell); }
    int GetRowCount() override { return Inner->GetRowCount(); }
    int GetFieldCount() override { return Inner->GetFieldCount(); }
    bool IsRowCountUnknown() override { return false; }
    QString GetSourceDescription() override { return Inner->GetSourceDescription(); }
    QString GetBadFileName() override { return Inner->GetBadFileName(); }
    QString GetColumnsPlace() override { return Inner->GetColumnsPlace(); }
    void CheckColumns() override { Inner->CheckColumns(); }

    TDataReader *GetInner() const { return Inner; }

protected:
    TDataReader *Inner;
};
