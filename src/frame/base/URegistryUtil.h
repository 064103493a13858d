#pragma once
// A text value of the per-user registry (see URegUtil.h): empty when the key or the value is missing.
#include "frame/base/URegUtil.h"

QString ReadUserRegistryString(const QString &key, const QString &valueName);
