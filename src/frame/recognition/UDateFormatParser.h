#pragma once
// Date recognition for one destination: detects which known layout a sheet text follows, turns the
// layout into the destination's date-format notation, prepares values before they are sent, and
// parses values into date-times for typed parameters. A destination dialect derives from it and
// overrides the virtual operations (its tables are built on first use, so the overrides apply).
#include "frame/base/UFormatSettings.h"
#include "frame/IDateFormatParser.h"
#include "frame/base/UObject.h"
#include "frame/recognition/UDateFormatDetector.h"
#include "frame/recognition/UDateLocaleTranslator.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class TDateFormatParser : public TObject, public IDateFormatParser {
public:
    TDateFormatParser();  // the process's format settings
    explicit TDateFormatParser(const TFormatSettings &settings);
    ~TDateFormatParser() override;

    static const QString &AutoDetect();       // "Auto Detect", first entry of the choice list
    static const QString &DetectPerRecord();  // "detect per record"

    // --- operations a destination dialect overrides
    virtual void AddExtraFormats();
    virtual void PreprocessValue();
    virtual void NormalizeValue();
    // NormalizeValue leaves every value of this format as it is.
    virtual bool NormalizeKeeps(const QString &format) const;
    QString ToDBFormat(const QString &formatName) override;
    virtual QString DetectDBFormat(const QString &value);
    virtual QString ToDBParseFormat(const QString &format);

    // --- detection
    QString DetectFormat(const QString &value);  // empties the format caches, then detects
    void ResetFormatCache();
    QString GetDefaultFormat();  // ToDBFormat("yyyy-mm-dd hh24:mi:ss")
    QString DetectColumnFormat(const TSampleRows &rows, int column) override;
    QString DetectColumnDBFormat(const TSampleRows &rows, int column) override;
    TColumnLayout DetectColumnLayout(const TSampleRows &rows, int column) override;
    QString ToDBFormatWithIsoDate(const QString &format);

    // The value normalised for the destination under a field's date-format setting (a destination
    // format, a table format name or "detect per record").
    QString PrepareValue(const QString &value, const QString &setting);
    // PrepareValue gives every value back as it is under this setting: its format needs no
    // preprocessing, no serial conversion and no normalising, so a writer may leave it out.
    bool PreparesUnchanged(const QString &setting);

    // The date-time a value stands for under a format (a table format name, a destination format of
    // the table, or "auto detect"). A value that does not follow the format, or whose parts form no
    // valid date or time, raises EConvertError naming the value and the format.
    QDateTime ParseDateTime(const QString &value, const QString &formatName);

    // "Auto Detect" followed by every destination format of the table, in table order.
    const QStringList &FormatNames();
    // The same list, as the field map asks for it through the interface.
    QStringList GetFormatNames() override { return FormatNames(); }
    // Destination format -> table format name, in table order.
    const QStringList &DBFormatKeys();
    QString DBFormatName(const QString &dbFormat);

    const TDateFormatDetector &Detector() const { return *FDetector; }
    const TDateLocaleTranslator &Translator() const { return *FTranslator; }
    const QHash<QString, QString> &FormatPatterns() const { return FFormatPatterns; }

    // A spreadsheet serial number (days since 1899-12-30 with a day fraction, written with a point)
    // as a date-time; raises EConvertError outside the platform's date range.
    static QDateTime SerialToDateTime(const QString &text);

protected:
    // Helpers for dialects; each works on CurrentValue with CurrentFormat.
    void StripTimeZone();
    void UnwrapIsoDate();
    void StripWeekday();
    void TranslateAmPm();
    void TranslateMonthName();
    void ConvertExcelSerial();

    const QStringList &PreprocessFormats() const { return FPreprocessFormats; }
    void AddPreprocessFormat(const QString &format) { FPreprocessFormats.append(format); }

    QString FSetting;
    QString FCurrentFormat;
    QString FCurrentValue;

private:
    bool FZoneStripped = false;  // the current value has lost its time zone already
    struct TGroupReading;
    void EnsureDialectTables();
    QString ResolveFormatName(const QString &value, const QString &format);
    QDateTime ParseMatchedValue(const QString &value, const QString &formatName);

    // The layout table is the same for every parser: one detector serves them all.
    std::shared_ptr<const TDateFormatDetector> FDetector;
    std::unique_ptr<TDateLocaleTranslator> FTranslator;
    QHash<QString, QString> FFormatPatterns;
    QHash<QString, QStringList> FGroupRolesByFormat;  // format name -> role of each group in order
    QHash<QString, QRegularExpression> FExpressions;  // format name -> its compiled pattern
    bool FDialectReady = false;
    QStringList FDBFormatKeys;
    QHash<QString, QString> FDBFormats;
    QStringList FPreprocessFormats;
    QStringList FFormatNames;
    QSet<QString> FMonthFormats;
    QSet<QString> FFormatsWithoutMonthWords;  // known not to name a month: nothing to translate
    QSet<QString> FAmPmFormats;
};

// The parser of a destination kind, in the shape the table structure's parser factory takes
// (SetDateFormatParserFactory): the plain parser for an empty kind, otherwise the class registered
// as "U<kind>DateFormatParser.T<kind>DateFormatParser" ("UMysqlDateFormatParser.TMysqlDateFormatParser").
std::unique_ptr<IDateFormatParser> CreateDateFormatParserOfKind(const QString &dbKindName);
