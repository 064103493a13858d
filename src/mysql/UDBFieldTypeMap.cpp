/*
 * Translates column types with two lookups, source type to generic type and generic type to
 * destination type. SelectSource and SelectDest must both have found their lists before
 * ConvertType returns anything. ConvertTypes handles a table's columns: between different kinds
 * each type passes through GenericType, the destination lookup, FinishType and OldSqlServerType,
 * while equal kinds get a few small repairs. The suffix, such as "(10,2)", is carried beside the
 * base type and may be changed or dropped on the way.
 */
#include "mysql/UDBFieldTypeMap.h"

#include "frame/UTableStruct.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBUtil.h"

#include <QRegularExpression>

namespace {

// One row for each database kind. The kind has to be written in lower case, because SelectSource
// and SelectDest search with the lower-cased result of ProviderToDBType.
struct TKindLists {
    const char *kind;
    const char *source;  // "type=generic,..."
    const char *dest;    // "generic=type,..."
};

// MySQL takes part in this system; the other kinds' lists are plausible mappings for completeness.
const TKindLists kKindLists[] = {
    {"mysql",
     "bigint=bigint,binary=raw,varbinary=raw,bit=bit,bool=bit,boolean=bit,blob=blob,tinyblob=blob,mediumblob=blob,"
     "longblob=blob,char=nchar,varchar=nvarchar,enum=nvarchar,text=nclob,tinytext=nclob,mediumtext=nclob,longtext=nclob,"
     "date=date,datetime=datetime,time=time,timestamp=timestamp,decimal=decimal,double=double,float=float,numeric=numeric,"
     "real=real,int=int,mediumint=int,smallint=int,tinyint=int,set=int,year=int",
     "char=char,nchar=char,varchar=varchar,nvarchar=nvarchar,blob=longblob,clob=longtext,nclob=longtext,xml=longtext,"
     "raw=binary,bigint=bigint,int=int,bit=boolean,date=date,time=time,datetime=datetime,money=decimal,other=varchar,"
     // Numbers and time stamps keep their kind rather than becoming text.
     "timestamp=timestamp,real=real,double=double,float=float,decimal=decimal,numeric=numeric"},
    {"access",
     "counter=int,integer=int,long=int,short=int,byte=int,single=real,double=double,currency=money,decimal=decimal,"
     "datetime=datetime,yesno=bit,bit=bit,text=nvarchar,varchar=nvarchar,memo=nclob,longbinary=blob,guid=char",
     "bigint=numeric,int=integer,bit=yesno,char=text,nchar=text,varchar=varchar,nvarchar=varchar,clob=memo,nclob=memo,"
     "blob=longbinary,raw=longbinary,date=datetime,time=datetime,datetime=datetime,timestamp=datetime,real=single,"
     "double=double,float=double,decimal=numeric,numeric=numeric,money=currency,xml=memo,other=text"},
    {"mssql",
     "bigint=bigint,int=int,smallint=int,tinyint=int,bit=bit,char=char,nchar=nchar,varchar=varchar,nvarchar=nvarchar,"
     "varchar(max)=clob,nvarchar(max)=nclob,varbinary(max)=blob,text=clob,ntext=nclob,binary=raw,varbinary=raw,image=blob,"
     "date=date,time=time,datetime=datetime,datetime2=datetime,smalldatetime=datetime,real=real,float=float,"
     "decimal=decimal,numeric=numeric,money=money,smallmoney=money,xml=xml,uniqueidentifier=char",
     "bigint=bigint,int=int,bit=bit,char=char,nchar=nchar,varchar=varchar,nvarchar=nvarchar,clob=varchar(MAX),"
     "nclob=nvarchar(MAX),blob=varbinary(MAX),raw=varbinary,date=date,time=time,datetime=datetime,timestamp=datetime,"
     "real=real,double=float,float=float,decimal=decimal,numeric=numeric,money=money,xml=xml,other=nvarchar"},
    {"oracle",
     "number=numeric,integer=int,float=float,binary_float=real,binary_double=double,char=char,nchar=nchar,"
     "varchar2=varchar,nvarchar2=nvarchar,clob=clob,nclob=nclob,blob=blob,raw=raw,date=datetime,timestamp=timestamp",
     "bigint=number(19),int=number(10),bit=number(1),char=char,nchar=nchar,varchar=varchar2,nvarchar=nvarchar2,"
     "clob=clob,nclob=nclob,blob=blob,raw=raw,date=date,datetime=date,timestamp=timestamp,real=binary_float,"
     "double=binary_double,decimal=number,numeric=number,other=varchar2"},
    {"db2",
     "bigint=bigint,integer=int,smallint=int,char=char,varchar=varchar,graphic=nchar,vargraphic=nvarchar,clob=clob,"
     "dbclob=nclob,blob=blob,date=date,time=time,timestamp=timestamp,real=real,double=double,decimal=decimal,"
     "numeric=numeric,xml=xml",
     "bigint=bigint,int=integer,bit=smallint,char=char,nchar=graphic,varchar=varchar,nvarchar=vargraphic,clob=clob,"
     "nclob=dbclob,blob=blob,raw=blob,date=date,time=time,datetime=timestamp,timestamp=timestamp,real=real,"
     "double=double,float=double,decimal=decimal,numeric=numeric,money=decimal,xml=xml,other=varchar"},
    {"postgres",
     "bigint=bigint,int8=bigint,integer=int,int4=int,smallint=int,int2=int,serial=int,bigserial=bigint,boolean=bit,"
     "bool=bit,char=char,character=char,varchar=varchar,character varying=varchar,text=clob,bytea=blob,date=date,"
     "time=time,timestamp=timestamp,timestamptz=timestamp,real=real,double precision=double,float8=double,"
     "numeric=numeric,decimal=decimal,money=money,xml=xml",
     "bigint=bigint,int=integer,bit=boolean,char=char,nchar=char,varchar=varchar,nvarchar=varchar,clob=text,"
     "nclob=text,blob=bytea,raw=bytea,date=date,time=time,datetime=timestamp,timestamp=timestamp,real=real,"
     "double=double precision,float=double precision,decimal=numeric,numeric=numeric,money=money,xml=xml,other=varchar"},
    {"sqlite",
     "integer=int,int=int,bigint=bigint,smallint=int,tinyint=int,boolean=bit,char=char,nchar=nchar,varchar(256)=clob,"
     "nvarchar=nvarchar,text=clob,clob=clob,blob=blob,date=date,time=time,datetime=datetime,timestamp=timestamp,"
     "real=real,double=double",
     "bigint=bigint,int=integer,bit=boolean,char=char,nchar=nchar,varchar=varchar,nvarchar=nvarchar,clob=text,"
     "nclob=text,blob=blob,raw=blob,date=date,time=time,datetime=datetime,timestamp=timestamp,real=real,"
     "double=double,float=double,decimal=numeric,numeric=numeric,money=numeric,xml=text,other=varchar"},
    {"dbf",
     "character=varchar,char=varchar,varchar=varchar,numeric=numeric,float=float,double=double,integer=int,"
     "currency=money,date=date,datetime=datetime,logical=bit,memo=clob,general=blob,blob=blob,binary=blob,"
     "varbinary=raw,timestamp=timestamp,autoinc=int,int=int",
     "bigint=numeric,int=integer,bit=logical,char=char,nchar=char,varchar=varchar,nvarchar=varchar,clob=memo,"
     "nclob=memo,blob=blob,raw=varbinary,date=date,time=datetime,datetime=datetime,timestamp=datetime,real=float,"
     "double=double,float=float,decimal=numeric,numeric=numeric,money=currency,xml=memo,other=varchar"},
};

// Splits at every comma, so a list entry can hold a type with one number, as in "number(19)", but
// not one with two: "number(10,2)" would be cut into two entries.
QStringList SplitList(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','));
}

// Cuts at the first bracket, then trims and lower-cases, so "VarChar (300)" gives "varchar". A
// type without brackets comes back whole.
QString BaseName(const QString &type)
{
    return type.section(QLatin1Char('('), 0, 0).trimmed().toLower();
}

// The length of "varchar(300)": 300; -1 without a number.
int LengthOf(const QString &type)
{
    // The digits must be followed by a comma or the closing bracket: "decimal(10,2)" gives 10,
    // whereas "(MAX)", "(,)" and "(20 char)" do not match and give -1.
    static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)\\s*[,)]"));
    const auto match = length.match(type);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

}  // namespace

// The maps are filled here and not changed afterwards, which is what lets FSource and FDest point
// at lists inside them.
TDBFieldTypeMap::TDBFieldTypeMap()
{
    for (const TKindLists &lists : kKindLists) {
        FSourceLists.insert(QLatin1String(lists.kind), SplitList(lists.source));
        FDestLists.insert(QLatin1String(lists.kind), SplitList(lists.dest));
    }
}

void TDBFieldTypeMap::SelectSource(const QString &kind)
{
    const auto found = FSourceLists.constFind(ProviderToDBType(kind).toLower());
    if (found == FSourceLists.constEnd())
        return;
    // Points into FSourceLists rather than copying the list. FSourceKind keeps the caller's
    // spelling for the log, while the special cases compare the lower-case map key.
    FSource = &found.value();
    FSourceKind = kind;
    FSourceKindLower = found.key();
}

void TDBFieldTypeMap::SelectDest(const QString &kind)
{
    const auto found = FDestLists.constFind(ProviderToDBType(kind).toLower());
    if (found == FDestLists.constEnd())
        return;
    // The three members change together, so a kind that is not found leaves the earlier selection
    // whole. FDestKind keeps the caller's spelling because ConvertTypes builds the helper's class
    // name from it.
    FDest = &found.value();
    FDestKind = kind;
    FDestKindLower = found.key();
}

// Takes the lower-case base type and returns the generic one. The suffix goes in and out: cases
// whose numbers must not reach the destination clear it. These cases come before the list lookup,
// which knows base types but not their numbers. FSource must be set, which ConvertType checks.
QString TDBFieldTypeMap::GenericType(const QString &base, QString &suffix) const
{
    const QString compact = QString(suffix).remove(QLatin1Char(' '));
    if (FSourceKindLower == QLatin1String("postgres") && base == QLatin1String("numeric") && compact == QLatin1String("(,)")) {
        suffix.clear();
        return QStringLiteral("numeric");
    }
    // With 18 digits and no decimals the value fits a 64-bit integer, so the numbers are dropped.
    // Blanks are already removed, so "decimal(18, 0)" matches too.
    if (FSourceKindLower == QLatin1String("mssql") && base == QLatin1String("decimal") && compact == QLatin1String("(18,0)")) {
        suffix.clear();
        return QStringLiteral("bigint");
    }
    // varchar(300) becomes clob and loses its length; varchar(100) goes on to the lookup with its
    // suffix intact.
    if (FSourceKindLower == QLatin1String("sqlite") && base == QLatin1String("varchar") && LengthOf(suffix) >= 256) {
        suffix.clear();
        return QStringLiteral("clob");
    }
    if (FSourceKindLower == QLatin1String("oracle")) {
        // Looks for a scale of zero: number(10,0) becomes bigint without a suffix, while
        // number(10,2) reaches the lookup, becomes numeric and keeps "(10,2)".
        if (base == QLatin1String("number") && (compact.contains(QLatin1String(",0")) || compact == QLatin1String("(,)"))) {
            suffix.clear();
            return QStringLiteral("bigint");
        }
        // Drops the digits of "timestamp(6)" together with whatever follows them, but leaves the
        // generic type to the lookup.
        if (base == QLatin1String("timestamp"))
            suffix.clear();
    }
    // A type that the list lacks becomes "other", for which the destination lists hold a text
    // type.
    if (IndexOfName(*FSource, base) < 0)
        return QStringLiteral("other");
    return ValueOfName(*FSource, base);
}

// Finishes an assembled destination type in two stages: first it makes sure that a character type
// has a usable length, then it replaces types that exceed the destination's limit. The order
// matters because the limits are tested on the length that the first stage leaves.
QString TDBFieldTypeMap::FinishType(const QString &type) const
{
    static const QStringList needLength = {QStringLiteral("varchar"), QStringLiteral("varchar2"), QStringLiteral("nvarchar"),
                                           QStringLiteral("nvarchar2"), QStringLiteral("char"), QStringLiteral("nchar")};
    QString result = type;
    const QString base = BaseName(result);
    // Gives a bare "varchar" or "char" the length 255; a type that already has brackets is left to
    // the next check.
    if (needLength.contains(base) && !result.contains(QLatin1Char('(')))
        result += QStringLiteral("(255)");
    const bool varchar = base.contains(QLatin1String("varchar"));
    if (varchar) {
        // Takes the text between the brackets. A suffix inherited from a number type is no length,
        // so "varchar(10,2)" becomes "varchar(255)"; "nvarchar(MAX)" is kept.
        const QString inside = result.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).trimmed();
        bool number = false;
        inside.toInt(&number);
        if (!number && inside.compare(QLatin1String("MAX"), Qt::CaseInsensitive) != 0)
            result = result.section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral("(255)");
    }
    // Types other than varchar get -1, as does "(MAX)", so none of them passes the length limits
    // below.
    const int length = varchar ? LengthOf(result) : -1;
    // The limit itself is still allowed: varchar(21845) stays as it is and varchar(30000) becomes
    // text.
    if (FDestKindLower == QLatin1String("mysql") && varchar && length > 21845)
        return QStringLiteral("text");
    // Keeps the type's own name, so nvarchar(5000) becomes "nvarchar(MAX)". OldSqlServerType may
    // still replace that for an old server.
    if (FDestKindLower == QLatin1String("mssql") && varchar && length > 4000)
        return result.section(QLatin1Char('('), 0, 0).trimmed() + QStringLiteral("(MAX)");
    // nvarchar2 goes to nclob so that long national text stays in a national type.
    if (FDestKindLower == QLatin1String("oracle") && varchar && length > 2000)
        return base == QLatin1String("nvarchar2") ? QStringLiteral("nclob") : QStringLiteral("clob");
    if (FDestKindLower == QLatin1String("db2") && varchar && length > 4000)
        return QStringLiteral("clob");
    // Access gets its number types without precision, so "numeric(10,2)" becomes "numeric". A
    // varchar stays one up to 255 characters and becomes longchar from 256.
    if (FDestKindLower == QLatin1String("access")) {
        static const QStringList numeric = {QStringLiteral("numeric"), QStringLiteral("decimal"), QStringLiteral("number")};
        if (numeric.contains(base))
            return QStringLiteral("numeric");
        if (varchar && length >= 256)
            return QStringLiteral("longchar");
    }
    // bytea takes no length: a MySQL "binary(16)" arrives here as "bytea(16)" and leaves as
    // "bytea".
    if (FDestKindLower == QLatin1String("postgres") && result.contains(QLatin1String("bytea")))
        return QStringLiteral("bytea");
    return result;
}

// Acts just for an mssql destination of version 8 or lower, where "varchar(MAX)" becomes "TEXT".
// Case and blanks are ignored in the comparison, and a type that does not match is returned in its
// own spelling.
QString TDBFieldTypeMap::OldSqlServerType(const QString &type) const
{
    if (FDestKindLower != QLatin1String("mssql") || DestServerVersion > 8)
        return type;
    const QString upper = type.toUpper().remove(QLatin1Char(' '));
    QString result = type;
    if (upper == QLatin1String("VARCHAR(MAX)"))
        result = QStringLiteral("TEXT");
    else if (upper == QLatin1String("NVARCHAR(MAX)"))
        result = QStringLiteral("NTEXT");
    else if (upper == QLatin1String("VARBINARY(MAX)"))
        result = QStringLiteral("IMAGE");
    if (result != type)
        TLog::GetGlobalLogger()->Info(QStringLiteral("For SQL Server version : ") + QString::number(DestServerVersion) +
                                      QStringLiteral(" => ") + result);
    return result;
}

// Example from mysql to oracle: "varchar(100)" splits into base "varchar" and suffix "(100)", the
// source list gives "nvarchar", the destination list gives "nvarchar2", and the result is
// "nvarchar2(100)".
QString TDBFieldTypeMap::ConvertType(const QString &type) const
{
    if (!FSource || !FDest)
        return QString();
    const QString trimmed = type.trimmed();
    const QString lower = trimmed.toLower();
    // A "(max)" type stays whole, because the mssql list has keys such as "varchar(max)" that lead
    // to a different generic type than plain "varchar". Its suffix is then empty, since the
    // brackets belong to the key.
    const QString base = lower.contains(QLatin1String("(max)")) ? lower : lower.section(QLatin1Char('('), 0, 0).trimmed();
    QString suffix = lower.contains(QLatin1String("(max)")) ? QString() : trimmed.mid(trimmed.indexOf(QLatin1Char('(')) < 0 ? trimmed.size() : trimmed.indexOf(QLatin1Char('(')));
    const QString generic = GenericType(base, suffix);
    QString dest = IndexOfName(*FDest, generic) >= 0 ? ValueOfName(*FDest, generic) : ValueOfName(*FDest, QStringLiteral("other"));
    // Computed after GenericType, which may have cleared the suffix. Empty number brackets are
    // dropped, and a length of zero becomes 255.
    const QString compact = QString(suffix).remove(QLatin1Char(' '));
    if (compact == QLatin1String("(,)"))
        suffix.clear();
    else if (compact == QLatin1String("(0)"))
        suffix = QStringLiteral("(255)");
    // A destination type with its own length ("number(19)") takes no second one.
    QString result = dest.trimmed() + (dest.contains(QLatin1Char('(')) ? QString() : suffix.trimmed());
    result = FinishType(result);
    TLog::GetGlobalLogger()->Info(QStringLiteral("TDBFieldTypeMap.ConvertType: ") + FSourceKind + QLatin1Char(' ') + type +
                                  QStringLiteral(" => ") + FDestKind + QLatin1Char(' ') + result);
    // Comes last because both the destination list and FinishType can produce "(MAX)" types. The
    // log line above therefore shows the type before this replacement.
    return OldSqlServerType(result);
}

QStringList TDBFieldTypeMap::ConvertTypes(const QStringList &columnTypes) const
{
    QStringList result;
    // While neither kind is selected both names are empty and count as equal, so entries take the
    // copying branch.
    const bool sameKind = FSourceKindLower == FDestKindLower;
    for (const QString &entry : columnTypes) {
        // Without an equals sign left(-1) returns the whole entry, which then serves as the column
        // name with an empty type.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString column = entry.left(equals);
        QString type = equals < 0 ? QString() : entry.mid(equals + 1);
        if (!sameKind) {
            type = ConvertType(type);
        } else {
            const QString base = BaseName(type);
            const QString compact = type.toLower().remove(QLatin1Char(' '));
            // A varchar needs its length: an enum's values fit in 255 characters.
            if (FDestKindLower == QLatin1String("mysql") && base == QLatin1String("enum"))
                type = QStringLiteral("varchar(255)");
            else if (FDestKindLower == QLatin1String("mssql"))
                type = OldSqlServerType(type);
            else if (FDestKindLower == QLatin1String("oracle") && compact == QLatin1String("number(,)"))
                type = QStringLiteral("number");
            else if (FDestKindLower == QLatin1String("postgres")) {
                // The compact text has lost its blanks, so "character varying()" is compared as
                // "charactervarying()". The replacements fill in a length or drop empty brackets.
                if (compact == QLatin1String("numeric(,)"))
                    type = QStringLiteral("numeric");
                else if (compact == QLatin1String("charactervarying()"))
                    type = QStringLiteral("character varying(255)");
                else if (compact == QLatin1String("character"))
                    type = QStringLiteral("character(255)");
            }
        }
        result.append(column + QLatin1Char('=') + type);
    }
    // The destination's helper sees the finished list as a whole and may change it in place. The
    // registration test comes first so that a kind without a helper class is skipped. Copies
    // within one kind do not pass through here.
    if (!sameKind && !FDestKind.isEmpty()) {
        const QString helperClass = GetQualifiedClassName(FDestKind, QStringLiteral("DBHelper"));
        if (TRttiUtil::IsRegistered(helperClass))
            TRttiUtil::CreateObject<TDBHelper>(helperClass)->AdjustColumnTypes(result);
    }
    return result;
}
