#pragma once
// Text replacement that assembles the result in one pass, for long texts with many hits.
#include <QString>

enum : int { rfReplaceAll = 1, rfIgnoreCase = 2 };

// Replaces the first (or with rfReplaceAll every) occurrence of oldText, searching left to right
// past each hit; rfIgnoreCase compares without regard to letter case. An empty oldText changes nothing.
QString FastStringReplace(const QString &text, const QString &oldText, const QString &newText, int flags);
