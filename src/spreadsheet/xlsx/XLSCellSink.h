#pragma once
// Where the worksheet reader puts what it reads: rows, cells and the messages about them. The
// store sink writes into the sheet's cell store at once; the pipelined read records the same calls
// on its parsing thread and plays them into a store sink on the thread that owns the store, so a
// sheet read either way ends in the same store and says the same things in the same order.
#include "spreadsheet/cells/XLSCellMMU.h"

#include <QString>
#include <QStringView>
#include <functional>

// A formula cell and its cached result. A result that is a shared string is given by its index:
// the string table may only be read where the store is written.
struct TXLSFormulaCell {
    enum TResult : uint8_t { Number, Text, SharedText, Boolean, Error };
    int Col = 0, Row = 0, XF = 0;
    uint8_t OptionFlags = 0;
    QStringView FormulaText;
    TResult Result = Number;
    double NumberValue = 0;
    QStringView TextValue;
    int SharedIndex = 0;
    bool BooleanValue = false;
    TXmCellError ErrorValue = errNull;
};

class TXLSCellSink {
public:
    // ChangedValues: damage read past that may have changed the values read (a part whose
    // checksum does not match); Damage: other damage read past, which the values do not show.
    enum TMessage : uint8_t { Warning, Damage, ChangedValues, UnknownName };

    virtual ~TXLSCellSink() = default;
    virtual void RowHeader(int row, const TXLSRowHeader &header) = 0;
    virtual void Blank(int col, int row, int xf) = 0;
    virtual void Number(int col, int row, int xf, double value) = 0;
    virtual void Boolean(int col, int row, int xf, bool value) = 0;
    virtual void Error(int col, int row, int xf, TXmCellError error) = 0;
    // A text of this cell alone (inline, a formula's text result, a value kept as text).
    virtual void Text(int col, int row, int xf, QStringView text) = 0;
    virtual void SharedText(int col, int row, int xf, int sstIndex) = 0;
    virtual void Formula(const TXLSFormulaCell &cell) = 0;
    virtual void Message(TMessage kind, const QString &text) = 0;
    // The area (0-based, inclusive) the sheet says its cells lie in, told before its first row;
    // only a reader that hands rows on before the sheet is done needs it.
    virtual void DeclaredArea(int /*firstCol*/, int /*firstRow*/, int /*lastCol*/, int /*lastRow*/) {}
};

// Writes into one sheet's cell store; messages go to the function given.
class TXLSStoreSink : public TXLSCellSink {
public:
    using TMessageFunction = std::function<void(TMessage, const QString &)>;
    TXLSStoreSink(TXLSCellMMU &cells, const TXmDataSST &sst, TMessageFunction message)
        : FCells(cells), FSST(sst), FMessage(std::move(message)) {}

    void RowHeader(int row, const TXLSRowHeader &header) override { FCells.WriteRowHeader(row, header); }
    void Blank(int col, int row, int xf) override { FCells.AddBlank(col, row, xf); }
    void Number(int col, int row, int xf, double value) override { FCells.AddNumber(col, row, xf, value); }
    void Boolean(int col, int row, int xf, bool value) override { FCells.AddBoolean(col, row, xf, value); }
    void Error(int col, int row, int xf, TXmCellError error) override { FCells.AddError(col, row, xf, error); }
    void Text(int col, int row, int xf, QStringView text) override { FCells.AddText(col, row, xf, text); }
    void SharedText(int col, int row, int xf, int sstIndex) override { FCells.AddStringIndex(col, row, xf, sstIndex); }
    void Formula(const TXLSFormulaCell &cell) override;
    void Message(TMessage kind, const QString &text) override { FMessage(kind, text); }

private:
    TXLSCellMMU &FCells;
    const TXmDataSST &FSST;
    TMessageFunction FMessage;
};
