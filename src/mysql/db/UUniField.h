#pragma once
// One column of a result set, read on the result set's current row. Values arrive as the server's
// texts and are converted on request, so a field never loses digits on its way to a text.
#include "frame/UFieldType.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TUniQuery;

class TField {
public:
    TField(TUniQuery *owner, int index, QString name, TFieldType type, QString dbTypeName, int size,
           int precision, int scale)
        : FOwner(owner), FIndex(index), FName(std::move(name)), FDataType(type),
          FDBTypeName(std::move(dbTypeName)), FSize(size), FPrecision(precision), FScale(scale) {}

    int Index() const { return FIndex; }
    const QString &FieldName() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    // "ftString" and so on: the name the system writes into descriptions and logs.
    QString DataTypeName() const { return FieldTypeName(FDataType); }
    // The server's column type in capitals ("VARCHAR", "INT UNSIGNED", "DECIMAL").
    const QString &DBTypeName() const { return FDBTypeName; }
    // Characters for texts, bytes for binary values, digits for numbers.
    int Size() const { return FSize; }
    int Precision() const { return FPrecision; }
    int Scale() const { return FScale; }
    // Where the column comes from: the table's schema, its name and alias in the statement, and the
    // column's own name; empty for a computed column.
    struct TOrigin {
        QString Schema;
        QString Table;
        QString TableAlias;
        QString Column;
    };
    const TOrigin &Origin() const { return FOrigin; }
    void SetOrigin(TOrigin origin) { FOrigin = std::move(origin); }
    // Values are read and stored as the server's bytes: texts of binary columns byte for byte,
    // every other text as UTF-8, BIT as a number.
    QString TextOf(QByteArrayView raw) const;
    bool IsBinary() const;
    QByteArray RawOf(const QString &text) const;

    bool IsNull() const;
    // The value as the server sent it ("" for null); binary values are taken byte for byte as Latin-1.
    QString AsString() const;
    QByteArray AsBytes() const;
    qint64 AsLargeInt() const;  // raises EConvertError when the text is not an integer
    int AsInteger() const;
    double AsFloat() const;     // raises EConvertError when the text is not a number
    bool AsBoolean() const;     // numbers: not zero; texts: "true"/"false"
    QDate AsDate() const;       // invalid for null and for the zero date
    QDateTime AsDateTime() const;
    // The value in the type that fits the field: qint64, double, QString, QDate, QDateTime, QTime,
    // QByteArray, or a null QVariant.
    QVariant Value() const;

private:
    // A query that takes over another's result makes itself the owner of its fields.
    friend class TUniQuery;

    const QByteArray *Raw() const;

    TUniQuery *FOwner;
    int FIndex;
    QString FName;
    TFieldType FDataType;
    QString FDBTypeName;
    int FSize;
    int FPrecision;
    int FScale;
    TOrigin FOrigin;
};
