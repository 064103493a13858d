/*
 * Points the Convert page's batch grid at the item-map page's own column configuration, so that
 * both work on one object rather than on copies.
 */
#include "ui/UBatchConvertUIPackage.h"

#include "frame/base/URttiUtil.h"
#include "ui/UItemMapUIPackage.h"
#include "ui/UNItemConvertExecuteUIPackage.h"

TBatchConvertUIPackage::TBatchConvertUIPackage(const TConvertTypeOptions &options) : TConvertUIPackage(options)
{
    auto *execute = TRttiUtil::Cast<TNItemConvertExecuteUIPackage>(Execute());
    auto *itemMap = TRttiUtil::Cast<TItemMapUIPackage>(ItemMap());
    execute->GridBatch.ColumnConfig = &itemMap->ColumnConfig;
}
