#pragma once
// Receives one result per item of a multi-item run (the on-screen list of items).
#include "frame/base/UObject.h"

#include <QString>

class TBatchOutputer : public TObject {
public:
    virtual void BeginItem(const QString &itemName) = 0;
    // "Success", "Partly" or "Failed".
    virtual void SetResult(const QString &result) = 0;
    virtual void SetConvertedCount(int rows) = 0;
    virtual void SetDestName(const QString &destName) = 0;
    virtual void Start() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void Finish(int totalRows) = 0;
};
