#pragma once
// Number-format strings ("#,##0.00;[Red](#,##0.00)", "dd/mm/yyyy h:mm", "0.0%", ...) parsed once
// into up to four sections of tokens and rendered for any number of values.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

struct TFormatSettings;

struct TMaskData {
    enum TKind : uint8_t {
        TextOrExponent = 0, LiteralChar = 1, LiteralText = 2, DigitHash = 3, DigitQuestion = 4, DigitZero = 5,
        Year2 = 6, Year4 = 7, Month = 8, Month2 = 9, MonthShort = 10, MonthLong = 11, MonthLetter = 12,
        Day = 13, Day2 = 14, DayShort = 15, DayLong = 16, Hour = 17, Hour2 = 18, Hour12 = 19, Hour12_2 = 20,
        ElapsedHours = 21, Minute = 22, Minute2 = 23, ElapsedMinutes = 24, Second = 25, Second2 = 26,
        ElapsedSeconds = 27, AmPmUpper = 28, AmPmLower = 29, AmPmLetter = 30, DecimalPoint = 31,
        Percent = 32, IntegerStart = 33,
        Comma = 34  // thousands separator or scaling in a number section, a plain comma in a date
    };
    TKind Kind = LiteralChar;
    QChar Char;
    QString Text;
};

class TExcelMask {
public:
    enum : uint8_t {
        FlagText = 1, FlagThousands = 2, FlagPoint = 4, FlagPercent = 8, FlagExponent = 16,
        FlagDateTime = 32, FlagZero = 64,
        FlagFraction = 128  // "# ?/?": a number shown as a fraction
    };
    struct Section {
        std::vector<TMaskData> Tokens;  // empty for an absent or empty section
        uint32_t Colour = 0;
        uint8_t Flags = 0;
        int PointIndex = -1;
        int FractionSlash = -1;  // position of the fraction's "/" in Tokens
        int Decimals = 0;
        int Scale = 0;
        bool Present = false;
        // A condition such as "[>999]" or "[=0]" chooses the section instead of the value's sign.
        enum TCondition : uint8_t { None, Less, LessEqual, Equal, NotEqual, GreaterEqual, Greater };
        TCondition Condition = None;
        double Threshold = 0;
        bool Matches(double value) const;
        // A date or time section that counts elapsed hours, minutes or seconds ("[h]:mm").
        bool CountsElapsed() const { return Elapsed; }
        bool Elapsed = false;
    };

    // Without a mask every number renders as general number text.
    TExcelMask() = default;
    explicit TExcelMask(QStringView format) { SetMask(format); }

    void SetMask(QStringView format);
    void Clear();
    // The text of value. date1904: serials count from 1904-01-01 (the workbook's date system).
    // A value that no section of a conditional format takes renders as general text.
    QString Format(double value, const TFormatSettings &settings, bool date1904 = false) const;
    // The same, with the section it was rendered by (SectionFor's answer).
    QString Format(double value, const TFormatSettings &settings, bool date1904, const Section *&shown) const;
    // The colour of the section Format would use for value (0 unless a colour name sets it).
    uint32_t ColourFor(double value) const;

    const QString &MaskText() const { return FMask; }
    const Section &GetSection(int i) const { return FSections[i]; }
    // The section Format renders value with; nullptr when it shows the value as general text.
    const Section *SectionFor(double value) const;
    bool HasConditions() const { return FSections[0].Condition != Section::None || FSections[1].Condition != Section::None; }

private:
    int SectionIndexFor(double value) const;
    int NumberSectionCount() const;
    void ParseSection(QStringView text, Section &section, bool zeroSection);
    QString FormatText(const Section &sec, double value, const TFormatSettings &settings) const;
    // sign: "-" in front of the whole text.
    QString FormatNumber(const Section &sec, double value, const TFormatSettings &settings, bool zeroSection, bool sign) const;
    QString FormatExponent(const Section &sec, double value, const TFormatSettings &settings) const;
    QString FormatFraction(const Section &sec, double value, const TFormatSettings &settings) const;
    QString FormatDateTime(const Section &sec, double value, const TFormatSettings &settings, bool date1904) const;

    QString FMask;
    int FSectionCount = 0;  // sections in the format text, empty ones included
    Section FSections[4];
};
