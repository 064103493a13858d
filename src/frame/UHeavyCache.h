#pragma once
// Process-wide list of caches that hold large data between runs (none in this program yet). The
// application creates the list at start-up and frees it, with every cache on it, at shutdown.
#include "frame/base/UObject.h"

#include <memory>
#include <vector>

class THeavyCache : public TObject {
};

using THeavyCacheList = std::vector<std::unique_ptr<THeavyCache>>;

void CreateHeavyCacheList();
void FreeHeavyCacheList();
// Null outside the time between CreateHeavyCacheList and FreeHeavyCacheList.
THeavyCacheList *HeavyCacheList();
