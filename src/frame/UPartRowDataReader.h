#pragma once
// Shows a window of an inner reader's rows: Count rows from inner row Start (1-based). A window
// past the end has no rows.
#include "frame/UFilterDataReader.h"

class TPartRowDataReader : public TFilterDataReader {
public:
    TPartRowDataReader(TDataReader *inner, int count, int start);

    int GetRowIndex() override { return Inner->GetRowIndex() - Start + 1; }
    void GotoIndex(int index) override { Inner->GotoIndex(index + Start - 1); }
    int GetRowCount() override;

    const int Start;
    const int Count;
};
