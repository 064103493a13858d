/*
 * Matches each sample value against the whole layout table, counts the fits per entry, and lets
 * TLayoutTally rank the entries by these counts. The match sets are kept beside the counts, so the
 * values that the winner misses can be listed without matching again. For "31/12/2024" and
 * "01/02/2024" month first fits 1 value and day first fits 2, so day first wins.
 */
#include "frame/recognition/UColumnLayoutChooser.h"

#include <vector>

namespace {

constexpr int kMisfitsShown = 2;

struct TLayoutTally {
    const QList<TDateFormatPattern> &Patterns;
    std::vector<int> Fits;  // per entry, the values it fits

    // Entry a is taken before entry b.
    bool Before(qsizetype a, qsizetype b) const
    {
        if (Fits[size_t(a)] != Fits[size_t(b)])
            return Fits[size_t(a)] > Fits[size_t(b)];
        // "01.02.03" fits both "yy.mm.dd" and "dd.mm.yy"; the second is taken although it stands
        // later in the table.
        if (Patterns.at(a).TwoDigitYearFirst != Patterns.at(b).TwoDigitYearFirst)
            return !Patterns.at(a).TwoDigitYearFirst;
        return a < b;
    }

    qsizetype Best() const
    {
        qsizetype best = -1;
        for (qsizetype i = 0; i < Patterns.size(); ++i) {
            // An entry that fits nothing is no candidate. An empty sample therefore ends with -1
            // and "Cannot Detect", not with a layout that fits 0 of 0 values.
            if (Fits[size_t(i)] > 0 && (best < 0 || Before(i, best)))
                best = i;
        }
        return best;
    }

    // Another entry fits all values and reads them in another order.
    bool HasRivalOf(qsizetype chosen, int valueCount) const
    {
        for (qsizetype i = 0; i < Patterns.size(); ++i) {
            // For "01/02/2024" alone the month-first entry is chosen, but the day-first one fits
            // as well with the order "dmy", so the choice stays undecided.
            if (i != chosen && Fits[size_t(i)] == valueCount && Patterns.at(i).DateOrder != Patterns.at(chosen).DateOrder)
                return true;
        }
        return false;
    }
};

}  // namespace

TColumnLayout ChooseColumnLayout(const TDateFormatDetector &detector, const QStringList &values)
{
    TColumnLayout layout;
    layout.Format = TDateFormatDetector::CannotDetect();
    const QList<TDateFormatPattern> &patterns = detector.Patterns();
    TLayoutTally tally{patterns, std::vector<int>(size_t(patterns.size()), 0)};
    std::vector<TLayoutSet> matching;
    matching.reserve(size_t(values.size()));
    for (const QString &value : values) {
        matching.push_back(detector.MatchingLayouts(value));
        for (qsizetype i = 0; i < patterns.size(); ++i)
            tally.Fits[size_t(i)] += matching.back()[size_t(i)] ? 1 : 0;
    }
    const qsizetype best = tally.Best();
    if (best < 0)
        return layout;
    layout.Format = patterns.at(best).FormatName;
    layout.FitsEvery = tally.Fits[size_t(best)] == values.size();
    if (layout.FitsEvery) {
        layout.Decided = !tally.HasRivalOf(best, int(values.size()));
        return layout;
    }
    // Stops after kMisfitsShown values, in sample order: these are examples for a message, not the
    // full list.
    for (qsizetype v = 0; v < values.size() && layout.Misfits.size() < kMisfitsShown; ++v) {
        if (!matching[size_t(v)][size_t(best)])
            layout.Misfits.append(values.at(v));
    }
    return layout;
}
