#pragma once
// Named parameters of a statement (":name" in its text). Values are bound as real prepared-statement
// parameters, never pasted into the text. A parameter may hold an array of values (ValueCount > 1)
// for an array execution, one statement run per element.
#include "frame/UFieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
public:
    explicit TParam(const QString &name = QString()) : FName(name) {}

    const QString &Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type) { FDataType = type; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType type) { FParamType = type; }

    // Makes the value null; the data type stays.
    void Clear();
    bool IsNull() const { return IsNull(0); }

    // Each setter also sets the data type, as the components the system was shaped on do.
    void SetAsString(const QString &value);
    void SetAsWideString(const QString &value);
    void SetAsInteger(int value);
    void SetAsLargeInt(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDate(const QDate &value);
    void SetAsDateTime(const QDateTime &value);
    void SetAsBytes(const QByteArray &value, TFieldType type = TFieldType::ftBlob);
    // A null QVariant makes the parameter null; otherwise the data type follows the value's type
    // unless one was set before.
    void SetValue(const QVariant &value);
    QVariant Value() const { return ValueAt(0); }
    QString AsString() const { return Value().toString(); }

    // Array values for an array execution (TUniQuery::Execute(iterations)).
    int ValueCount() const { return static_cast<int>(FValues.size()); }
    void SetValueCount(int count);
    void SetValueAt(int index, const QVariant &value);
    QVariant ValueAt(int index) const;
    bool IsNull(int index) const;

private:
    void SetScalar(const QVariant &value, TFieldType type);

    QString FName;
    TFieldType FDataType = TFieldType::ftUnknown;
    TParamType FParamType = ptUnknown;
    std::vector<QVariant> FValues{QVariant()};
};

class TParams {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TParam &Items(int index) { return FItems.at(index); }
    const TParam &Items(int index) const { return FItems.at(index); }
    TParam &operator[](int index) { return Items(index); }
    // The parameter by name without regard to letter case; nullptr when there is none.
    TParam *FindParam(const QString &name);
    // As FindParam, but a missing name raises EDatabaseError "Parameter 'x' not found".
    TParam &ParamByName(const QString &name);
    // Sets the array size of every parameter.
    void SetValueCount(int count);

    // Replaces the list by `names` (each once, first occurrence order), keeping the values and types
    // of parameters whose names stay.
    void Rebuild(const std::vector<QString> &names);
    void Clear() { FItems.clear(); }

private:
    std::vector<TParam> FItems;
};
