/*
 * Holds the values and data types that a query binds to its named markers. A TParam keeps a list
 * of at least one value, where element 0 serves a plain run and the others serve an array
 * execution. TParams looks parameters up without regard to case and carries them over when the
 * statement text changes.
 */
#include "mysql/db/UUniParams.h"

#include "mysql/db/UDatabaseError.h"

void TParam::Clear()
{
    // Every element becomes null and the number of elements stays.
    for (QVariant &value : FValues) value = QVariant();
}

void TParam::SetScalar(const QVariant &value, TFieldType type)
{
    FDataType = type;
    // Shrinks an array back to a single value, so a scalar setter ends an earlier array setup.
    FValues.assign(1, value);
}

void TParam::SetAsString(const QString &value) { SetScalar(value, TFieldType::ftString); }
void TParam::SetAsWideString(const QString &value) { SetScalar(value, TFieldType::ftWideString); }
void TParam::SetAsInteger(int value) { SetScalar(QVariant(static_cast<qint64>(value)), TFieldType::ftInteger); }
void TParam::SetAsLargeInt(qint64 value) { SetScalar(QVariant(value), TFieldType::ftLargeint); }
void TParam::SetAsFloat(double value) { SetScalar(QVariant(value), TFieldType::ftFloat); }
void TParam::SetAsBoolean(bool value) { SetScalar(QVariant(value), TFieldType::ftBoolean); }
void TParam::SetAsDate(const QDate &value) { SetScalar(QVariant(value), TFieldType::ftDate); }
void TParam::SetAsDateTime(const QDateTime &value) { SetScalar(QVariant(value), TFieldType::ftDateTime); }
void TParam::SetAsBytes(const QByteArray &value, TFieldType type) { SetScalar(QVariant(value), type); }

void TParam::SetValue(const QVariant &value)
{
    FValues.assign(1, value);
    // The first non-null value fixes the type: after an int 5 gives ftInteger, a later text "abc"
    // is stored but the type remains ftInteger. A null leaves the type open for the next value.
    if (FDataType != TFieldType::ftUnknown || !value.isValid() || value.isNull()) return;
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
        FDataType = TFieldType::ftInteger; break;
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        FDataType = TFieldType::ftLargeint; break;
    case QMetaType::Double: case QMetaType::Float: FDataType = TFieldType::ftFloat; break;
    case QMetaType::Bool: FDataType = TFieldType::ftBoolean; break;
    case QMetaType::QDate: FDataType = TFieldType::ftDate; break;
    case QMetaType::QTime: FDataType = TFieldType::ftTime; break;
    case QMetaType::QDateTime: FDataType = TFieldType::ftDateTime; break;
    case QMetaType::QByteArray: FDataType = TFieldType::ftBlob; break;
    default: FDataType = TFieldType::ftString; break;
    }
}

void TParam::SetValueCount(int count)
{
    // A count of 0 or less still leaves one element, which Value() reads. Elements added by
    // growing are invalid variants and so count as null.
    FValues.resize(static_cast<size_t>(qMax(1, count)));
}

void TParam::SetValueAt(int index, const QVariant &value)
{
    // Writing outside the array raises, while ValueAt answers a null for the same index. With
    // three values, index 3 reports the range 0..2.
    if (index < 0 || index >= ValueCount())
        throw EDatabaseError(QString(), QStringLiteral("Parameter '%1': value index %2 is out of range 0..%3")
                                            .arg(FName).arg(index).arg(ValueCount() - 1));
    FValues[static_cast<size_t>(index)] = value;
}

QVariant TParam::ValueAt(int index) const
{
    if (index < 0 || index >= ValueCount()) return QVariant();
    return FValues[static_cast<size_t>(index)];
}

bool TParam::IsNull(int index) const
{
    const QVariant value = ValueAt(index);
    return !value.isValid() || value.isNull();
}

TParam *TParams::FindParam(const QString &name)
{
    // The pointer leads into the vector, so it holds until the next Rebuild or Clear.
    for (TParam &param : FItems)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return &param;
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name)
{
    if (TParam *param = FindParam(name)) return *param;
    throw EDatabaseError(QString(), QStringLiteral("Parameter '%1' not found").arg(name));
}

void TParams::SetValueCount(int count)
{
    for (TParam &param : FItems) param.SetValueCount(count);
}

void TParams::Rebuild(const std::vector<QString> &names)
{
    std::vector<TParam> rebuilt;
    for (const QString &name : names) {
        bool seen = false;
        for (const TParam &param : rebuilt) seen = seen || param.Name().compare(name, Qt::CaseInsensitive) == 0;
        if (seen) continue;
        // The search runs over the old list, which therefore has to stay whole until the loop
        // ends. Names a, b, A give two parameters, and a kept one retains its old spelling.
        const TParam *old = FindParam(name);
        rebuilt.push_back(old ? *old : TParam(name));
    }
    FItems = std::move(rebuilt);
}
