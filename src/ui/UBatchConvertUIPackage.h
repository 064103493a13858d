#pragma once
// The whole-session package of a session that maps many items onto many: the Convert page's item
// grid writes into the columns the item-map page configured.
#include "ui/UConvertUIPackage.h"

class TBatchConvertUIPackage : public TConvertUIPackage {
public:
    explicit TBatchConvertUIPackage(const TConvertTypeOptions &options);
};
