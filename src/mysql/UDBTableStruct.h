#pragma once
// The destination table structure filled from the live table: every column with its field type
// and its database column type, over the destination connection of a database object factory.
#include "frame/UTableStruct.h"

class TDBObjectFactory;

class TDBTableStruct : public TTableStruct {
public:
    // Keeps the factory (not owned); the structure's database kind becomes the factory's, which
    // gives it that kind's date-format parser.
    void SetObjectFactory(TDBObjectFactory *factory);
    TDBObjectFactory *GetObjectFactory() const { return ObjectFactory; }

    // Column types from the dictionary, then names and field types from an empty result of the
    // table. Errors of the dictionary or the query (missing table, no connection) propagate.
    void FillStruct();
    // Every column of the statement's result, in order, becomes one of all the table's columns and
    // one selected field with its field type.
    void FetchFieldNamesAndTypes(const QString &sql);

    TDBObjectFactory *ObjectFactory = nullptr;
};
