#pragma once
// One column of a table being created, as the table creator writes it.
#include "frame/base/UObject.h"

#include <QString>

class TFieldInfo : public TObject {
public:
    QString Name;
    QString DataType;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    QString DefaultValue;
};
