#pragma once
// Auto Detect over a sample column: the one layout all of the column's text values are read with.
// The sample decides where a value fits one reading only ("31/12/2024" is day first), so every
// value counts, not the last one alone.
#include "frame/IDateFormatParser.h"
#include "frame/recognition/UDateFormatDetector.h"

#include <QStringList>

// The layout for values (none empty), with Format, FitsEvery, Decided and Misfits filled:
// - the first layout in table order that every value fits, where a layout reading a two-digit
//   year first is taken only when no other fits every value;
// - when none fits every value, the one most values fit (ties likewise: year-first ones last,
//   then table order);
// - "Cannot Detect" when no value fits any layout.
TColumnLayout ChooseColumnLayout(const TDateFormatDetector &detector, const QStringList &values);
