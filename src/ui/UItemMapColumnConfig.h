#pragma once
// Where an item-map grid keeps its columns: the item name, the run's result, the row count and the
// destination item. The batch outputer writes a run's results into the same grid through it.
class TItemMapColumnConfig {
public:
    int NameColumn = 0;
    int ResultColumn = 1;
    int RowsColumn = 2;
    int DestColumn = -1;  // none

    void SetColumns(int nameColumn, int resultColumn, int rowsColumn, int destColumn)
    {
        NameColumn = nameColumn;
        ResultColumn = resultColumn;
        RowsColumn = rowsColumn;
        DestColumn = destColumn;
    }
};
