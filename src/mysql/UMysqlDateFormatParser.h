#pragma once
// The MySQL date dialect: table formats become str_to_date specifiers ("yyyy-mm-dd" -> "%Y-%m-%d"),
// and date texts are prepared so that str_to_date accepts them (time zones, weekdays, seven-digit
// fractions and AM/PM words moved out of the way).
#include "frame/recognition/UDateFormatParser.h"

class TMysqlDateFormatParser : public TDateFormatParser {
public:
    TMysqlDateFormatParser();
    explicit TMysqlDateFormatParser(const TFormatSettings &settings);

    void AddExtraFormats() override;
    void PreprocessValue() override;
    void NormalizeValue() override;
    bool NormalizeKeeps(const QString &format) const override;
    QString ToDBFormat(const QString &formatName) override;
    QString ToDBParseFormat(const QString &format) override;

private:
    static QString ReplaceFractionRuns(const QString &format);
};
