#pragma once
// Maps the AM/PM words and the short month names of the user's locale to their English forms, so
// that date texts written in the user's language can be read by English date patterns.
#include "frame/base/UFormatSettings.h"
#include "frame/base/UObject.h"

#include <QString>
#include <array>

class TDateLocaleTranslator : public TObject {
public:
    TDateLocaleTranslator();  // the process's format settings
    explicit TDateLocaleTranslator(const TFormatSettings &settings);

    const std::array<QString, 2> &AmPmWords() const { return FAmPmWords; }
    const std::array<QString, 12> &LocalMonthNames() const { return FLocalMonthNames; }
    static const std::array<QString, 12> &EnglishMonthNames();  // "jan" ... "dec"

    // Comparisons are case-sensitive; each replacement changes the first occurrence only.
    bool HasLocalAmPm(const QString &text) const;
    QString TranslateAmPm(const QString &text) const;
    bool HasLocalMonthName(const QString &text) const;
    QString TranslateMonthName(const QString &text) const;

    // The month (1 to 12) a month word names, local or English, short or full ("Mär", "feb",
    // "February", "sept"); 0 when the word names no month.
    int MonthNameToNumber(const QString &text) const;

private:
    std::array<QString, 2> FAmPmWords;
    std::array<QString, 12> FLocalMonthNames;
};
