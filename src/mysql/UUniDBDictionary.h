/*
 * Answers for one connection its title and its table and view names, and makes new queries on it
 * that the caller owns.
 */
#pragma once
// The dictionary over the data-access layer's connection.
#include "mysql/UDBDictionary.h"

class TUniQuery;

class TUniDBDictionary : public TDBDictionary {
public:
    QString GetConnectionTitle() const override;
    QStringList GetTableNames(const QString &schema) override;
    QStringList GetViewNames(const QString &schema) override;

    std::unique_ptr<TUniQuery> NewQuery() const;
    QStringList GetTableNamesOfType(const QString &schema, const QString &tableType);
};
