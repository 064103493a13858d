#pragma once
// Maps the items of the source set onto the destination set: before each item's run it points the
// item options at the item to convert.
#include "frame/UDataConvertModel.h"

class TSourceSetOptions;
class TDestSetOptions;

class TItemMapOptions : public TDataConvertModel {
public:
    virtual void SetSourceSet(TSourceSetOptions *sourceSet) { SourceSet = sourceSet; }
    virtual void SetDestSet(TDestSetOptions *destSet) { DestSet = destSet; }
    virtual int GetItemCount();
    virtual void PrepareItem(int index) = 0;
    virtual void AfterConvertItem(int index) {}

    TSourceSetOptions *SourceSet = nullptr;  // not owned
    TDestSetOptions *DestSet = nullptr;      // not owned
};
