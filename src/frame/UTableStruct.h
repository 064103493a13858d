#pragma once
// The structure of a destination table as the import sees it: selected field names in column
// order, per-field date formats and null texts, and field types chosen from a source sample.
// Name-value lists hold "name=value" entries; names compare without regard to letter case.
#include "frame/IDateFormatParser.h"
#include "frame/UFieldType.h"
#include "frame/USampleFindings.h"
#include "frame/USampleRows.h"
#include "frame/recognition/UNumberFormatParser.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class TTableStruct {
public:
    TTableStruct();
    virtual ~TTableStruct();

    // Empties names, lists and types; the load type becomes "Replace". Kind and parser stay.
    void Clear();
    // Changes the destination kind ("" for files) and with it the date-format parser.
    void SetDBType(const QString &dbKindName);
    const QString &GetDBType() const { return FDBType; }
    void SetFieldNames(const QStringList &names) { FieldNames = names; }
    // One "name=ftType" entry per selected field.
    QStringList GetFieldTypeTexts() const;
    TFieldType GetFieldType(const QString &fieldName) const;
    bool IsDateField(const QString &fieldName) const;
    bool HasAutoDetectDateFormat() const;
    // The selected fields whose column type is a number (booleans aside): their text numbers take
    // the decimal reading of their sample values.
    QStringList TextNumberFields() const;

    // Database destinations: every "auto detect" date format gets the layout of this sample in
    // SampleDateFormats, while DateFormats keeps "auto detect", so that the next workbook of a set
    // is detected from its own sample. A field whose sample values fit no layout keeps the default
    // format and gets one warning in SampleFindings, naming the field and up to two of its values;
    // one whose values do not all fit the layout taken gets a warning naming up to two that do
    // not; one whose values fit layouts of other readings as well gets a note.
    // Only the sample's text cells take part: the cells `kinds` marks as going into their field by
    // value do not.
    // Every number field takes the decimal reading its text values fit; where they do not all fit
    // one, a warning names the field, the reading taken and up to two values that do not fit it.
    void ReadSourceSample(const TSampleRows &sample, const TSampleCellKinds &kinds = {});
    // DateFormats with each "auto detect" entry the last sample found a layout for replaced by it:
    // the formats the rows of that sample's workbook are read with.
    QStringList DateFormatsOfSample() const;
    // File destinations: date formats, number fields and their decimal readings from the sample.
    void ReadSourceSampleForToFile(const TSampleRows &sample);
    // A new table designed from the source: a field type for every selected field.
    void ReadSourceSampleForFieldTypes(const TSampleRows &sample);

    IDateFormatParser *GetDateFormatParser() const { return FDateFormatParser.get(); }

    QStringList DateFormats;      // field=format; "auto detect" asks for detection
    QStringList NullValues;       // field=text standing for NULL
    QStringList NumberFields;     // fields whose sample values are all numbers
    QStringList AllFieldNames;    // every field of the destination table
    QStringList AllFieldDBTypes;  // field=database type
    QHash<QString, TFieldType> FieldTypes;
    QStringList FieldNames;       // selected fields, in column order
    QString SchemaName;
    QString TableName;
    QString LoadType = QStringLiteral("Replace");
    QString KeyField;
    TSampleFindings SampleFindings;  // from the last ReadSourceSample
    // field -> the layout the last ReadSourceSample detected for its "auto detect" format.
    QHash<QString, QString> SampleDateFormats;
    // field -> the decimal reading its sample's text numbers take; a field missing here had none,
    // and its first value decides.
    QHash<QString, TDecimalReading> DecimalReadings;

private:
    void DetectDateFormats(const TSampleRows &givenSample, const TSampleRows &sample);
    void DetectDecimalReadings(const TSampleRows &sample, const QStringList &numberFields);
    void ReportColumnLayout(const QString &fieldName, const TColumnLayout &layout, const QString &sampleValues);
    int ColumnOfField(const QString &prefix, const QString &fieldName, int fieldIndex,
                      const TSampleRows &sample) const;
    bool IsUsableDateFormat(const QString &format) const;
    // The layout of a column that a designed field takes as its date format; empty when none.
    QString DesignedDateFormat(const TSampleRows &sample, int column) const;
    TSampleRows TextCellsOfSample(const TSampleRows &sample, const TSampleCellKinds &kinds) const;

    QString FDBType;
    std::unique_ptr<IDateFormatParser> FDateFormatParser;
};

// Sample-column tests: false for an empty sample or a column beyond the first row; empty values
// and "N/A" are passed over; the answer is that of the last value tested.
bool SampleColumnIsNumber(const TSampleRows &sample, int column);
bool SampleColumnIsInteger(const TSampleRows &sample, int column);
bool SampleColumnIsFloat(const TSampleRows &sample, int column);
// Some value of the column is 256 characters or longer.
bool SampleColumnHasLongText(const TSampleRows &sample, int column);

// "name=value" list helpers (names without regard to case, first match wins).
int IndexOfName(const QStringList &list, const QString &name);
QString ValueOfName(const QStringList &list, const QString &name);
void SetValueOfName(QStringList &list, const QString &name, const QString &value);
