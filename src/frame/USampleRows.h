#pragma once
// A sample of a source: up to ten rows from its start, each the row's values in column order.
// Its column count is the value count of its first row.
#include <QList>
#include <QStringList>

using TSampleRows = QList<QStringList>;
