#include "mysql/USshLibrary.h"

#include "frame/base/UException.h"

#include <dlfcn.h>

#include <QString>

namespace {

struct TLoaded {
    TSshLibrary Functions;
    QString Error;  // empty when every function was found
};

TLoaded Load()
{
    TLoaded loaded;
    // The library stays loaded until the process ends: tunnels may be opened again at any time.
    void *handle = ::dlopen("libssh.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.Error = QString::fromLocal8Bit(::dlerror());
        return loaded;
    }
#define RONDELO_SSH_RESOLVE(name)                                                          \
    loaded.Functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    if (!loaded.Functions.name && loaded.Error.isEmpty())                                  \
        loaded.Error = QStringLiteral("libssh.so.4 has no function " #name);
    RONDELO_SSH_FUNCTIONS(RONDELO_SSH_RESOLVE)
#undef RONDELO_SSH_RESOLVE
    return loaded;
}

}  // namespace

const TSshLibrary &Ssh()
{
    static const TLoaded loaded = Load();
    if (!loaded.Error.isEmpty())
        throw Exception(QStringLiteral("Can not use SSH tunneling: ") + loaded.Error);
    return loaded.Functions;
}
