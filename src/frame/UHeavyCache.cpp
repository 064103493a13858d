/*
 * Owns the one cache list of the process; creating twice keeps the first list and its caches.
 */
#include "frame/UHeavyCache.h"

namespace {

std::unique_ptr<THeavyCacheList> GHeavyCaches;

} // namespace

void CreateHeavyCacheList()
{
    if (!GHeavyCaches)
        GHeavyCaches = std::make_unique<THeavyCacheList>();
}

void FreeHeavyCacheList()
{
    GHeavyCaches.reset();
}

THeavyCacheList *HeavyCacheList()
{
    return GHeavyCaches.get();
}
