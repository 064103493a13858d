#pragma once
// The MySQL table writer: LOAD DATA LOCAL from memory ("loader") for "Append" and "Replace", or
// multi-row INSERTs ("values_array"), which store the same, into a table that generates
// auto-increment ids; for
// "Update" and "Upsert" batches that give the results of one statement per row ("batch_update",
// "batch_upsert") where the table allows them, else one statement per row ("one_by_one"), as for
// tables with binary large objects.
#include "mysql/UUniDBWriter.h"

class TMysqlWriter : public TUniDBWriter {
public:
    void ChooseWriteMethod() override;
};
