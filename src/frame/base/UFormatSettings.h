#pragma once
// The locale's number, date and time settings as the import reads them: separators, date and time
// patterns in the "yyyy/mm/dd hh:nn:ss" notation, month and day names and the AM/PM texts.
// Filled once from the user's QLocale for real runs; tests build fixed records (EnglishUS, GermanDE)
// and never read the host locale.
#include <QLocale>
#include <QString>
#include <array>

struct TFormatSettings {
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;      // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DecimalSeparator = QLatin1Char('.');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QChar ListSeparator = QLatin1Char(',');
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString ShortTimeFormat = QStringLiteral("h:mm AMPM");
    QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;  // Sunday first
    std::array<QString, 7> LongDayNames;
    int TwoDigitYearCenturyWindow = 50;

    static TFormatSettings FromLocale(const QLocale &locale);
    static TFormatSettings EnglishUS();
    static TFormatSettings GermanDE();
};

// The settings of the running process: FromLocale(QLocale()) on first use unless a test or the
// application has set them.
const TFormatSettings &DefaultFormatSettings();
void SetDefaultFormatSettings(const TFormatSettings &settings);

// A Qt date/time pattern ("dd.MM.yyyy", "h:mm AP") in the import's notation ("dd.mm.yyyy", "h:nn AMPM"):
// "m" month, "n" minute, "h" hour, "AMPM" the locale's AM/PM text, literal text in double quotes.
// Patterns in that notation may also write minutes as "m"/"mm" right after an hour field.
QString ConvertQtDateTimePattern(const QString &qtPattern);
