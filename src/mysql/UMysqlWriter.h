#pragma once
// The MySQL table writer: multi-row INSERTs ("values_array") for "Append" and "Replace", one
// statement per row ("one_by_one") for "Update", "Upsert" and tables with binary large objects.
#include "mysql/UUniDBWriter.h"

class TMysqlWriter : public TUniDBWriter {
public:
    void ChooseWriteMethod() override;
};
