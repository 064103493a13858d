/*
 * Builds the SQL that writes rows to one destination table, either with parameters or with
 * literals. Prepare derives parameter names, field classes, number classes and value expressions
 * from the table structure, and the statement builders then combine those expressions according to
 * the load type. The literal path feeds its own expressions through the same builders, so both
 * kinds of statement have the same shape. The structure must be set first, and Prepare must run
 * before literals or value expressions are asked for. Number classes, decimal readings and
 * detected date formats are filled in as values arrive, so earlier values affect how later ones
 * are read.
 */
#include "mysql/USqlCreator.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBUtil.h"
#include "mysql/UDBParamName.h"
#include "mysql/UDataTypeUtil.h"
#include "mysql/UMysqlDateFormatParser.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNull = QStringLiteral("null");
constexpr int kMaxParamNameLength = 30;
// With a limit of 30 this leaves 26 characters of the original name in front of the counter.
constexpr int kUniqueCounterLength = 4;  // "_" and three digits

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Each carriage return and each line feed becomes one space, so a CR LF pair turns into two spaces
// and the text keeps its length.
QString WithoutLineBreaks(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

// Constructor and destructor are defined here because the unique_ptr members point to classes the
// header only declares; destroying them needs the full types.
TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct *structure)
{
    FTableStruct = structure;
    FCellTargets.clear();  // made again by Prepare for this structure
    // A missing structure or an empty database kind falls back to the Mysql dialect, whose helper
    // class is then created by name.
    const QString kind = structure && !structure->GetDBType().isEmpty() ? structure->GetDBType() : QStringLiteral("Mysql");
    FDBHelper = TRttiUtil::CreateObject<TDBHelper>(GetQualifiedClassName(kind, QStringLiteral("DBHelper")));
}

TDateFormatParser &TSqlCreator::DateParser() const
{
    // The structure's own parser is preferred, so its format cache is shared with other users of
    // the structure. A parser of another class fails the cast and leads to the private one.
    if (FTableStruct) {
        if (auto *parser = dynamic_cast<TDateFormatParser *>(FTableStruct->GetDateFormatParser()))
            return *parser;
    }
    // The fallback is made on first use and then kept; the const_cast lets const callers such as
    // DateReadFormat trigger that.
    if (!FOwnDateParser)
        const_cast<TSqlCreator *>(this)->FOwnDateParser = std::make_unique<TMysqlDateFormatParser>();
    return *FOwnDateParser;
}

const QStringList &TSqlCreator::FieldNames() const
{
    if (!FTableStruct)
        throw Exception(QStringLiteral("TSqlCreator: the table structure is not set"));
    return FTableStruct->FieldNames;
}

QString TSqlCreator::FieldName(int index) const
{
    // An index out of range gives an empty name instead of failing, and the lookups by name then
    // work with that empty name.
    return FieldNames().value(index);
}

int TSqlCreator::FieldCount() const
{
    return int(FieldNames().size());
}

void TSqlCreator::SetFieldTypes(const QHash<QString, TFieldType> &fieldTypes)
{
    // Replaces the earlier list. ClassifyFields reads it only when the structure has no field
    // types, so a call takes effect at the next Prepare.
    FNumberFieldTypes.clear();
    for (auto it = fieldTypes.constBegin(); it != fieldTypes.constEnd(); ++it) {
        if (IsNumberFieldType(it.value()))
            FNumberFieldTypes.append(it.key());
    }
}

void TSqlCreator::Prepare()
{
    // The order matters: the value expressions built last need the parameter names and the field
    // classes. Running this again in the middle of a run also forgets the number classes found so
    // far.
    DateParser().ResetFormatCache();
    MakeParamNames();
    ClassifyFields();
    ResetNumberClasses();
    BuildValueExprs();
}

// Cuts the name to make room for "_" and a zero-padded counter. With limits 30 and 4, "price"
// becomes "price_001", while a name of 26 characters followed by "_001" becomes the same 26
// characters followed by "_002".
QString TSqlCreator::MakeUniqueName(const QString &name, int maxLength, int counterLength)
{
    const int keep = maxLength - counterLength;
    const QString kept = name.left(keep);
    int counter = 1;
    // A counter is recognised only directly behind the kept part. A shorter name that already ends
    // in one gets a second: "price_001" gives "price_001_001".
    if (name.size() > keep && name.at(keep) == QLatin1Char('_')) {
        bool ok = false;
        const int previous = name.mid(keep + 1).toInt(&ok);
        if (ok)
            counter = previous + 1;
    }
    return kept + QLatin1Char('_') + QStringLiteral("%1").arg(counter, counterLength - 1, 10, QLatin1Char('0'));
}

void TSqlCreator::MakeParamNames()
{
    FParamNames.clear();
    for (const QString &field : FieldNames()) {
        QString candidate = MakeParamName(field);
        // Two fields can yield the same parameter name, and one shared name would bind one value
        // to both. The loop repeats until the name is free, and the list stays parallel to
        // FieldNames.
        while (FParamNames.contains(candidate))
            candidate = MakeUniqueName(candidate, kMaxParamNameLength, kUniqueCounterLength);
        FParamNames.append(candidate);
    }
}

void TSqlCreator::ClassifyFields()
{
    FDateFields.clear();
    FNumberFields.clear();
    FLobFields.clear();
    FHasBinaryLob = false;
    // Without field types the classes come from the settings: every name in DateFormats
    // ("born=..." gives "born") is a date field, and number types given from outside take
    // precedence over the structure's NumberFields. No field counts as a large object then.
    if (FTableStruct->FieldTypes.isEmpty()) {
        for (const QString &entry : FTableStruct->DateFormats)
            FDateFields.append(entry.left(entry.indexOf(QLatin1Char('='))));
        FNumberFields = FNumberFieldTypes.isEmpty() ? FTableStruct->NumberFields : FNumberFieldTypes;
        return;
    }
    for (const QString &field : FieldNames()) {
        const TFieldType type = FTableStruct->GetFieldType(field);
        if (IsDateFieldType(type)) {
            FDateFields.append(field);
        } else if (IsNumberFieldType(type)) {
            FNumberFields.append(field);
        } else if (IsLobFieldType(type)) {
            FLobFields.append(field);
            // Stays true once one binary field was seen, whatever large-object fields follow.
            FHasBinaryLob = FHasBinaryLob || IsBinaryLobFieldType(type);
        }
    }
}

// A field's decimal reading comes from its sample where the structure found one; a field whose
// sample held no text number takes the reading of its first value.
void TSqlCreator::ResetNumberClasses()
{
    // Both lists get one entry per field, and ParseNumber refuses an index beyond them, so this
    // has to run before the first number is parsed.
    const QStringList &fields = FieldNames();
    FNumberClasses.assign(fields.size(), nfUndefined);
    FDecimalReadings.assign(fields.size(), drUndecided);
    for (qsizetype i = 0; i < fields.size(); ++i)
        FDecimalReadings[size_t(i)] = FTableStruct->DecimalReadings.value(fields.at(i), drUndecided);
}

// The date expression of a field around `argument` (the parameter, or a literal in its place).
QString TSqlCreator::DateExpr(int index, const QString &argument) const
{
    // A dialect without a text-to-date function takes the argument bare.
    if (!FDBHelper->HasStringToDate())
        return argument;
    // A format may carry a whole expression of its own, with ParamName where the value goes; it is
    // the user's SQL and is used as written (the format conversion would rewrite its letters).
    const QString setting = ValueOfName(FTableStruct->DateFormats, FieldName(index));
    const QString marker = QStringLiteral("ParamName");
    const qsizetype at = setting.indexOf(marker);
    // Only the first marker is replaced. With argument ":d", the setting "date(ParamName)" becomes
    // "date(:d)".
    if (at >= 0)
        return setting.left(at) + argument + setting.mid(at + marker.size());
    const QString format = DateReadFormat(index);
    if (format.isEmpty())
        return argument;
    // With no field types known, the function for a full date-time is used.
    const TFieldType type = FTableStruct->FieldTypes.isEmpty() ? TFieldType::ftDateTime : GetFieldType(index);
    return FDBHelper->GetStringToDateFunction(type) + QLatin1Char('(') + argument + QLatin1Char(',') +
           FDBHelper->QuoteLiteral(format) + QLatin1Char(')');
}

QString TSqlCreator::DateReadFormat(int index) const
{
    if (!FDBHelper->HasStringToDate())
        return QString();
    // The setting is converted to the server's format letters first. A blank result, or "auto
    // detect" in any letter case, means there is no format to read with.
    const QString format = DateParser().ToDBParseFormat(ValueOfName(FTableStruct->DateFormats, FieldName(index)));
    if (format.trimmed().isEmpty() || format.toLower() == QLatin1String("auto detect"))
        return QString();
    return format;
}

TCellTarget TSqlCreator::CellTargetOf(int index) const
{
    // The prepared target is returned so that it agrees with the value expression built beside it.
    // Before Prepare, or for an index out of range, the target is worked out on the spot.
    if (index >= 0 && size_t(index) < FCellTargets.size())
        return FCellTargets[size_t(index)];
    return MakeCellTarget(index);
}

TCellTarget TSqlCreator::MakeCellTarget(int index) const
{
    const QString field = FieldName(index);
    const TFieldType type = GetFieldType(index);
    TCellTarget target;
    if (IsDateField(field)) {
        // The user's own expression reads the display text it was written for.
        if (ValueOfName(FTableStruct->DateFormats, field).contains(QLatin1String("ParamName")))
            return target;
        // Any date field that is neither a pure date nor a pure time is handled as a date-time,
        // including one whose type is unknown.
        target.Kind = type == TFieldType::ftDate   ? TCellTarget::ctDate
                      : type == TFieldType::ftTime ? TCellTarget::ctTime
                                                   : TCellTarget::ctDateTime;
        // A pure date has no seconds, so its fraction digits are left at their default.
        if (target.Kind != TCellTarget::ctDate)
            target.FractionDigits = ColumnFractionDigits(GetDBFieldType(index));
        const QString format = DateReadFormat(index);
        // The column's own form reads no fraction of a second: a value that has one goes marked.
        const bool ownForm = target.Kind == TCellTarget::ctDate ? format == QLatin1String("%Y-%m-%d")
                             : target.Kind == TCellTarget::ctDateTime && type != TFieldType::ftTimeStampOffset
                                 ? format == QLatin1String("%Y-%m-%d %H:%i:%s") && target.FractionDigits == 0
                                 : false;
        // The mark is needed only when the text would pass through a format that differs from the
        // column's own form. A date read with "%Y-%m-%d" goes unmarked; one read with "%d.%m.%Y"
        // is marked, so that its value skips that format. With no format at all the text already
        // reaches the column directly.
        target.Marked = !format.isEmpty() && !ownForm;
        return target;
    }
    // Booleans and fields that are not numbers keep the default target, even if a boolean is also
    // listed as a number field.
    if (type == TFieldType::ftBoolean || !IsNumberField(field))
        return target;
    const QString dbType = GetDBFieldType(index);
    // A year column is told apart by its database type, so "year(4)" becomes ctYear and gets no
    // decimals.
    target.Kind = dbType.startsWith(QLatin1String("year"), Qt::CaseInsensitive) ? TCellTarget::ctYear : TCellTarget::ctNumber;
    if (target.Kind == TCellTarget::ctNumber)
        target.Decimals = ColumnDecimals(dbType);
    return target;
}

// A cell's value comes behind kValueMark in the column's own form and goes to the column as it is;
// any other text goes through the field's format.
QString TSqlCreator::MarkedDateExpr(int index, const QString &argument) const
{
    // For parameter ":d" the server tests the first character: behind the mark it takes the rest
    // from position 2, otherwise it evaluates the date expression. That expression is inserted
    // last, so the percent signs in its format are not scanned as placeholders.
    return QStringLiteral("if(left(%1,1)=char(%2),substr(%1,2),%3)")
        .arg(argument)
        .arg(int(kValueMark))
        .arg(DateExpr(index, argument));
}

void TSqlCreator::BuildValueExprs()
{
    FValueExprs.clear();
    FCellTargets.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        // The target is stored before the expression is chosen, because the date branch below
        // reads its Marked flag through back().
        FCellTargets.push_back(MakeCellTarget(i));
        const QString field = FieldName(i);
        const QString param = GetParamName(i);
        const QString dbType = GetDBFieldType(i);
        // Large objects are tested first, then dates; everything else goes through the dialect's
        // parameter expression. When the database type is unknown, the plain ":name" is used.
        if (IsLobField(field))
            FValueExprs.append(dbType.isEmpty() ? QLatin1Char(':') + param : FDBHelper->GetLobParamExpr(param, dbType));
        else if (IsDateField(field))
            FValueExprs.append(FCellTargets.back().Marked ? MarkedDateExpr(i, QLatin1Char(':') + param)
                                                          : DateExpr(i, QLatin1Char(':') + param));
        else
            FValueExprs.append(dbType.isEmpty() ? QLatin1Char(':') + param : FDBHelper->GetParamExpr(param, dbType));
    }
}

QString TSqlCreator::GetWriteSql()
{
    // Value expressions are rebuilt on each call, so changes to the structure since the last
    // Prepare are taken in.
    Prepare();
    return BuildForLoadType(FValueExprs);
}

QString TSqlCreator::BuildForLoadType(const QStringList &exprs) const
{
    // The load type is compared without regard to case; whatever is neither "update" nor "upsert",
    // an empty one included, produces an INSERT.
    const QString loadType = FTableStruct->LoadType.toLower();
    if (loadType == QLatin1String("update"))
        return BuildUpdate(exprs);
    if (loadType == QLatin1String("upsert"))
        return BuildUpsert(exprs);
    return BuildInsert(exprs);
}

QString TSqlCreator::BuildInsert(const QStringList &exprs) const
{
    // Names and expressions are matched by position, so exprs must follow the order of FieldNames.
    return QStringLiteral("insert into ") + GetQualifiedTableName() + QStringLiteral(" (") +
           FDBHelper->GetQuotedNameList(FieldNames()) + QStringLiteral(") ") + kCrLf + QStringLiteral("  values (") +
           exprs.join(QLatin1Char(',')) + QStringLiteral(") ");
}

QString TSqlCreator::BuildUpdate(const QStringList &exprs) const
{
    QStringList assignments;
    QString keyCondition;
    // The key is compared in upper case, so key "ID" finds field "id". That field goes into the
    // where clause and is left out of the set list.
    const QString key = FTableStruct->KeyField.toUpper();
    for (int i = 0; i < FieldCount(); ++i) {
        const QString field = FieldName(i);
        const QString assignment = FDBHelper->QuoteName(field) + QLatin1Char('=') + exprs.value(i);
        if (field.toUpper() != key)
            assignments.append(assignment);
        else
            keyCondition = QStringLiteral("where ") + assignment + QLatin1Char(' ');
    }
    if (keyCondition.isEmpty())
        throw Exception(QStringLiteral("The update key \"%1\" is not one of the fields written to %2: an update "
                                       "without a key condition would change every row of the table.")
                            .arg(FTableStruct->KeyField, GetQualifiedTableName()));
    return QStringLiteral("update ") + GetQualifiedTableName() + QStringLiteral(" set ") +
           assignments.join(QLatin1Char(',')) + kCrLf + keyCondition;
}

QString TSqlCreator::BuildUpsert(const QStringList &exprs) const
{
    // The syntax of an upsert differs between databases, so the dialect object writes the whole
    // statement.
    return FDBHelper->GetUpsertSql(FTableStruct->SchemaName, FTableStruct->TableName, exprs, FieldNames(),
                                   FTableStruct->KeyField);
}

QString TSqlCreator::GetInsertExprSql() const
{
    // Uses the expressions of the last Prepare, as do GetUpdateSql and GetUpsertSql; none of the
    // three refreshes them.
    return BuildInsert(FValueExprs);
}

QString TSqlCreator::GetInsertParamSql()
{
    Prepare();
    // Plain parameters replace the value expressions here, so no date function or mark test
    // surrounds them and the bound values must already suit their columns.
    QStringList params;
    for (const QString &param : FParamNames)
        params.append(QLatin1Char(':') + param);
    return BuildInsert(params);
}

QString TSqlCreator::GetUpdateSql() const
{
    return BuildUpdate(FValueExprs);
}

QString TSqlCreator::GetUpsertSql() const
{
    return BuildUpsert(FValueExprs);
}

QString TSqlCreator::GetTruncateSql() const
{
    return QStringLiteral("truncate table ") + GetQualifiedTableName();
}

QString TSqlCreator::GetDeleteSql() const
{
    return QStringLiteral("delete from ") + GetQualifiedTableName();
}

QString TSqlCreator::GetQualifiedTableName() const
{
    return FDBHelper->GetQualifiedName(FTableStruct->SchemaName, FTableStruct->TableName);
}

QString TSqlCreator::GetParamName(int index) const
{
    return FParamNames.value(index);
}

TFieldType TSqlCreator::GetFieldType(int index) const
{
    return FTableStruct->GetFieldType(FieldName(index));
}

QString TSqlCreator::GetDBFieldType(int index) const
{
    return ValueOfName(FTableStruct->AllFieldDBTypes, FieldName(index));
}

bool TSqlCreator::IsDateField(const QString &fieldName) const
{
    return FDateFields.contains(fieldName, Qt::CaseInsensitive);
}

bool TSqlCreator::IsNumberField(const QString &fieldName) const
{
    return FNumberFields.contains(fieldName, Qt::CaseInsensitive);
}

bool TSqlCreator::IsLobField(const QString &fieldName) const
{
    return FLobFields.contains(fieldName, Qt::CaseInsensitive);
}

bool TSqlCreator::IsNullValue(const QString &fieldName, const QString &value) const
{
    if (IsNullText(value))
        return true;
    // The entry is looked up first, so a field without a null text of its own is not compared with
    // the empty result of a failed lookup.
    const int index = IndexOfName(FTableStruct->NullValues, fieldName);
    return index >= 0 && value.toUpper() == ValueOfName(FTableStruct->NullValues, fieldName).toUpper();
}

bool TSqlCreator::IsNullDate(const QString &text)
{
    // The list is in lower case and matched exactly, which is why callers lower the text first;
    // only "N/A" is matched in any case. The empty text counts as no date.
    static const QStringList nullDates = {
        QString(), QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("null"), QStringLiteral("(null)"),
        QStringLiteral("1899-12-31"), QStringLiteral("1899-12-31 00:00:00"), QStringLiteral("1900-01-01"),
        QStringLiteral("1900-01-01 00:00:00"), QStringLiteral("0000-00-00 00:00:00.0"), QStringLiteral("00-00-0000"),
        QStringLiteral("0/0/0 0:0:0.0")};
    return nullDates.contains(text) || text.toUpper() == QLatin1String("N/A");
}

QString TSqlCreator::PrepareDateValue(const QString &fieldName, const QString &value)
{
    return DateParser().PrepareValue(value, ValueOfName(FTableStruct->DateFormats, fieldName));
}

QString TSqlCreator::ParseNumber(int index, const QString &value, const QString &target)
{
    if (index < 0 || size_t(index) >= FNumberClasses.size())
        throw Exception(QStringLiteral("TSqlCreator.ParseNumber: field index %1 out of range").arg(index));
    // These are references into the lists, so what the first value decides is kept for the field's
    // later values.
    TNumberFormat &numberClass = FNumberClasses[size_t(index)];
    TDecimalReading &reading = FDecimalReadings[size_t(index)];
    if (numberClass == nfUndefined) {
        // The separators of a value are the field's reading, not its class: "1,250.00" first must
        // not make "2,000" two.
        numberClass = FNumberParser.DetectFormat(value);
        // With "1,250.00" first, the class becomes nfNormal and the separators are left to the
        // reading; a later "2,000" is then read by that same reading as two thousand.
        if (ReadsBySeparators(numberClass))
            numberClass = nfNormal;
        // A reading already taken from the sample is kept; only an undecided one is settled by
        // this value.
        if (reading == drUndecided)
            reading = FNumberParser.ReadingOfValue(value);
        TLog::GetGlobalLogger()->Debug(QStringLiteral("In TSqlCreator.ParseNumber, ") + FieldName(index) +
                                       QStringLiteral(" => ") + NumberFormatName(numberClass) + QStringLiteral(", \"") +
                                       DecimalSeparatorOf(reading) + QStringLiteral("\" decimal"));
    }
    return FNumberParser.NormalizeNumber(value, numberClass, reading, target);
}

TNumberFormat TSqlCreator::NumberClass(int index) const
{
    return index >= 0 && size_t(index) < FNumberClasses.size() ? FNumberClasses[size_t(index)] : nfUndefined;
}

TDecimalReading TSqlCreator::DecimalReading(int index) const
{
    return index >= 0 && size_t(index) < FDecimalReadings.size() ? FDecimalReadings[size_t(index)] : drUndecided;
}

QDateTime TSqlCreator::ParseDate(int index, const QString &value)
{
    const QString field = FieldName(index);
    QString format = ValueOfName(FTableStruct->DateFormats, field);
    // Tests for an entry, not for a filled one: a field listed with an empty format is not
    // detected again. A detected format is stored in the shared structure, so later values and
    // date literals use it too.
    if (IndexOfName(FTableStruct->DateFormats, field) < 0) {
        format = DateParser().DetectFormat(value);
        SetValueOfName(FTableStruct->DateFormats, field, format);
    }
    return DateParser().ParseDateTime(value, format);
}

void TSqlCreator::ClearDateFormats()
{
    FTableStruct->DateFormats.clear();
}

QString TSqlCreator::GetLiteralExpr(int index, const QString &value)
{
    // The field's class decides the branch, in the order date, boolean, number, and quoted text
    // for the rest. The classes come from Prepare; without it a date would be quoted like ordinary
    // text.
    const QString field = FieldName(index);
    const bool isNull = IsNullValue(field, value);
    if (IsDateField(field)) {
        const QString text = WithoutLineBreaks(value);
        // The null test sees the original value, while the no-date texts are compared after line
        // breaks, outer spaces and letter case are evened out.
        if (isNull || IsNullDate(text.toLower().trimmed()))
            return kNull;
        return DateExpr(index, FDBHelper->QuoteLiteral(PrepareDateValue(field, text)));
    }
    if (GetFieldType(index) == TFieldType::ftBoolean) {
        if (value.isEmpty() || isNull)
            return kNull;
        const QString number = ParseNumber(index, value, QStringLiteral("SQL"));
        bool ok = false;
        // The normalised text has to be a whole number, otherwise EConvertError names the original
        // value. A 5 is written as True for a Postgres kind and as 5 elsewhere.
        const qint64 flag = number.toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        if (FTableStruct->GetDBType().toLower().contains(QLatin1String("postgres")))
            return flag != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(flag);
    }
    if (IsNumberField(field)) {
        const QString text = WithoutLineBreaks(value);
        const QString r = text.toLower().trimmed();
        // Common texts for a missing number become null before parsing, so they neither raise an
        // error nor fix the field's number class.
        static const QStringList noNumber = {QStringLiteral("null"), QStringLiteral("(null)"), QStringLiteral("n/a"),
                                             QStringLiteral("na"), QStringLiteral("nan"), QString(),
                                             QStringLiteral("-"), QStringLiteral("--")};
        if (isNull || noNumber.contains(r))
            return kNull;
        return ParseNumber(index, text, QStringLiteral("SQL"));
    }
    if (isNull)
        return kNull;
    return FDBHelper->QuoteLiteral(value);
}

QString TSqlCreator::GetWriteSqlWithValues(const QStringList &values, const std::vector<TCellValue> &cells)
{
    QStringList exprs;
    exprs.reserve(FieldCount());
    for (int i = 0; i < FieldCount(); ++i) {
        // The cells list may be shorter than the field list, or empty; fields without a typed cell
        // are written from their text. A missing text counts as an empty one.
        const bool typed = size_t(i) < cells.size() && cells[size_t(i)].Kind != TCellValue::ckNone;
        exprs.append(typed ? GetCellLiteralExpr(i, values.value(i), cells[size_t(i)]) : GetLiteralExpr(i, values.value(i)));
    }
    return BuildForLoadType(exprs);
}

QString TSqlCreator::GetCellLiteralExpr(int index, const QString &text, const TCellValue &cell)
{
    // A literal needs no mark: the value goes to the column in its own form.
    TCellTarget target = CellTargetOf(index);
    target.Marked = false;
    TCellValueText literal;
    // A null text wins over the cell's value. If the cell cannot be written for this target, the
    // text path takes over with all its own rules.
    if (IsNullValue(FieldName(index), text) || !WriteCellValueText(cell, target, literal))
        return GetLiteralExpr(index, text);
    const QString value = literal.View().toString();
    // Numbers and years stand bare in the SQL; every other kind is quoted.
    if (target.Kind == TCellTarget::ctNumber || target.Kind == TCellTarget::ctYear)
        return value;
    return FDBHelper->QuoteLiteral(value);
}

QString TSqlCreator::ReplaceParamWithValue(const QString &sql, int index, const QString &value)
{
    const QString expr = FValueExprs.value(index);
    // An empty expression, from an index out of range or a missing Prepare, would match at every
    // position, so the text is returned unchanged.
    if (expr.isEmpty())
        return sql;
    const QString literal = GetLiteralExpr(index, value);
    QString result;
    result.reserve(sql.size() + literal.size());
    // A null character means the scan is outside quotes; otherwise it holds the mark that will
    // close the current text or name.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            result += c;
            if (c == quote) {
                // A doubled mark stands for the character itself: both are copied and the scan
                // stays inside, so in 'it''s :id' nothing is replaced.
                if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                    result += quote;
                    ++i;
                } else {
                    quote = QChar();
                }
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            result += c;
            continue;
        }
        if (QStringView(sql).mid(i).startsWith(expr)) {
            const qsizetype end = i + expr.size();
            // With expression ":id", the text ":id_no" is left alone because "_" continues the
            // name. An expression ending in ")" needs no such test.
            const bool cutsName = IsIdentifierChar(expr.back()) && end < sql.size() && IsIdentifierChar(sql.at(end));
            if (!cutsName) {
                result += literal;
                // The loop's own increment then moves to the character behind the expression. The
                // inserted literal is not scanned, so a value containing ":id" is not replaced
                // again.
                i = end - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}
