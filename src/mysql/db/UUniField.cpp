/*
 * Turns the raw bytes of one cell into the type a caller asks for. The accessors fetch the cell
 * from the owning query's current row through Raw at each call and keep no converted value, so
 * results follow the query as it moves. A null cell yields zero, false, or an empty or invalid
 * value instead of an error, so callers who care must ask IsNull. TextOf and RawOf work on what
 * they are given and need no current row.
 */
#include "mysql/db/UUniField.h"

#include "mysql/db/UUniQuery.h"

namespace {

bool IsBinaryType(TFieldType type)
{
    return type == TFieldType::ftBlob || type == TFieldType::ftBytes || type == TFieldType::ftVarBytes;
}

// "2024-03-05 10:20:30.123456" or "2024-03-05"; the zero date and broken texts give an invalid value.
QDateTime ParseServerDateTime(const QByteArray &raw)
{
    const QString text = QString::fromLatin1(raw).trimmed();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return QDateTime();
    QTime time(0, 0);
    // The date takes 10 characters and the separator one, so a shorter text is a plain date and
    // gets midnight.
    if (text.size() > 11) {
        QString timeText = text.mid(11);
        int msec = 0;
        const qsizetype dot = timeText.indexOf(u'.');
        if (dot >= 0) {
            // Padding on the right makes ".5" 500 ms; digits past the third are cut, so ".123456"
            // gives 123.
            msec = timeText.mid(dot + 1, 3).leftJustified(3, u'0').toInt();
            timeText = timeText.left(dot);
        }
        time = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
        // A broken time voids the whole value, even though the date was readable.
        if (!time.isValid()) return QDateTime();
        time = time.addMSecs(msec);
    }
    return QDateTime(date, time);
}

// The bytes come most significant first: 0x01 0x02 gives 1 * 256 + 2 = 258. Without the unsigned
// cast, a byte from 0x80 up would be sign-extended and overwrite the higher bits.
qint64 BitValue(const QByteArray &raw)
{
    quint64 value = 0;
    for (const char byte : raw) value = (value << 8) | static_cast<unsigned char>(byte);
    return static_cast<qint64>(value);
}

}  // namespace

// A null pointer stands for SQL null; an empty text is a valid pointer to an empty array.
const QByteArray *TField::Raw() const
{
    return FOwner->CurrentValue(FIndex);
}

bool TField::IsNull() const
{
    return Raw() == nullptr;
}

// The result's bytes are shared, not owned, so what leaves the field is a copy of its own.
QByteArray TField::AsBytes() const
{
    const QByteArray *raw = Raw();
    return raw ? QByteArray(raw->constData(), raw->size()) : QByteArray();
}

bool TField::IsBinary() const
{
    return IsBinaryType(FDataType);
}

QString TField::AsString() const
{
    const QByteArray *raw = Raw();
    return raw ? TextOf(*raw) : QString();
}

QString TField::TextOf(QByteArrayView raw) const
{
    // Tested first because a BIT cell holds a packed number, not digits: the byte 0x05 reads as
    // "5".
    if (FDBTypeName == u"BIT") return QString::number(BitValue(raw.toByteArray()));
    if (IsBinaryType(FDataType)) return QString::fromLatin1(raw);
    return QString::fromUtf8(raw);
}

QByteArray TField::RawOf(const QString &text) const
{
    // Latin-1 maps the characters 0 to 255 to single bytes, so binary content survives the trip
    // through TextOf and back.
    return IsBinaryType(FDataType) ? text.toLatin1() : text.toUtf8();
}

qint64 TField::AsLargeInt() const
{
    const QByteArray *raw = Raw();
    if (!raw) return 0;
    if (FDBTypeName == u"BIT") return BitValue(*raw);
    bool ok = false;
    const qint64 value = raw->trimmed().toLongLong(&ok);
    if (ok) return value;
    // A decimal or floating-point column read as an integer keeps its whole part.
    const double number = raw->trimmed().toDouble(&ok);
    // The limits lie just inside the qint64 range, since casting a double beyond it is undefined.
    // "12.7" gives 12 and "-12.7" gives -12, while "18446744073709551615" raises.
    if (ok && number >= -9.2e18 && number <= 9.2e18) return static_cast<qint64>(number);
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(AsString(), FName));
}

int TField::AsInteger() const
{
    const qint64 value = AsLargeInt();
    // Raises instead of wrapping: 3000000000 fits AsLargeInt but not this.
    if (value < INT_MIN || value > INT_MAX)
        throw EConvertError(QStringLiteral("%1 is out of the integer range for field '%2'").arg(value).arg(FName));
    return static_cast<int>(value);
}

double TField::AsFloat() const
{
    const QByteArray *raw = Raw();
    if (!raw) return 0;
    if (FDBTypeName == u"BIT") return static_cast<double>(BitValue(*raw));
    bool ok = false;
    const double value = raw->trimmed().toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(AsString(), FName));
    return value;
}

bool TField::AsBoolean() const
{
    const QByteArray *raw = Raw();
    if (!raw) return false;
    const QByteArray text = raw->trimmed().toLower();
    if (text == "true") return true;
    if (text == "false") return false;
    if (FDBTypeName == u"BIT") return BitValue(*raw) != 0;
    bool ok = false;
    // Read as a floating-point number, so "0.00" is false and "0.5" is true; an empty text raises.
    const double value = text.toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(AsString(), FName));
    return value != 0;
}

QDate TField::AsDate() const
{
    return AsDateTime().date();
}

QDateTime TField::AsDateTime() const
{
    const QByteArray *raw = Raw();
    if (!raw) return QDateTime();
    return ParseServerDateTime(*raw);
}

QVariant TField::Value() const
{
    const QByteArray *raw = Raw();
    if (!raw) return QVariant();
    switch (FDataType) {
    case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord:
    case TFieldType::ftLargeint: case TFieldType::ftAutoInc:
        // Values above 9223372036854775807 do not fit qint64, and AsLargeInt would raise for them.
        if (FDBTypeName.endsWith(u"UNSIGNED") && FDBTypeName.startsWith(u"BIGINT")) return raw->trimmed().toULongLong();
        return AsLargeInt();
    case TFieldType::ftFloat:
        return AsFloat();
    case TFieldType::ftDate: {
        const QDate date = AsDate();
        // A date that cannot be represented, such as "0000-00-00", is passed on as the server's
        // text, which keeps it distinct from null.
        return date.isValid() ? QVariant(date) : QVariant(AsString());
    }
    case TFieldType::ftDateTime: {
        const QDateTime dateTime = AsDateTime();
        return dateTime.isValid() ? QVariant(dateTime) : QVariant(AsString());
    }
    case TFieldType::ftBlob: case TFieldType::ftBytes: case TFieldType::ftVarBytes:
        return AsBytes();
    default:
        return AsString();  // decimals, times (which may exceed 24 hours), texts
    }
}
