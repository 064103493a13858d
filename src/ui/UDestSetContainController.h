#pragma once
// The base of destination-container controllers (the page part that edits where the items of a
// destination set go). The base ignores a change of the source.
#include "ui/UDataConvertController.h"

class TSourceOptions;

class TDestSetContainController : public TDataConvertController {
public:
    virtual void OnSourceChanged(TSourceOptions *itemSourceOptions) {}
};
