// Program entry: builds the application object and runs it. A run with arguments is a
// command-line run and needs no display (QCoreApplication) and no window library; only the
// windowed run opens the windows' module, which creates a QApplication.
#include "app/UGuardedApplication.h"
#include "app/UWindowedRun.h"
#include "frame/UHeavyCache.h"
#include "frame/URondelo.h"
#include "frame/base/UProgramFiles.h"
#include "frame/base/USystemUtil.h"
#include "mysql/UMysqlAppServices.h"
#include "mysql/UMysqlDBClassInit.h"
#include "spreadsheet/USpreadsheetClasses.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Qt's platform plugin would abort the process without a display to open the window on; a start
// from cron or a terminal without one is told what to do instead. A platform chosen by
// QT_QPA_PLATFORM (offscreen, a VNC server) needs none.
bool HasDisplay()
{
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    return false;
}

// Opens the windows' module and lets it make the window application object; the module stays
// loaded until the process ends.
std::unique_ptr<QCoreApplication> StartWindowedApplication(int &argc, char **argv)
{
    const std::string module = ProgramModulePath("rondelo_windowed.so");
    void *handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "Can not load the windows: %s\n", ::dlerror());
        return nullptr;
    }
    const auto start = reinterpret_cast<TStartWindowedRun>(::dlsym(handle, "RondeloStartWindowedRun"));
    if (!start) {
        std::fprintf(stderr, "Can not load the windows: %s\n", ::dlerror());
        return nullptr;
    }
    return std::unique_ptr<QCoreApplication>(start(argc, argv));
}

// A command-line run has written, committed and closed everything once Run returns, and its
// application object is gone: the process ends here instead of tearing down the global state of
// every library it loaded (the connector's TLS library, ICU, Qt), which cost a short run about as
// much as its logon. An address-sanitized build runs the leak check the usual end would run.
[[noreturn]] void EndCommandLineRun(int exitCode)
{
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    ::_exit(exitCode);
}

} // namespace

int main(int argc, char **argv)
{
    SetHomeFromUserDatabase();
    std::unique_ptr<QCoreApplication> qtApp;
    if (argc > 1)
        qtApp = std::make_unique<TGuardedApplication<QCoreApplication>>(argc, argv);
    else if (HasDisplay())
        qtApp = StartWindowedApplication(argc, argv);
    else
        std::fprintf(stderr, "No display to open the window on; for a run without a window give name=value "
                             "arguments (rondelo --help)\n");
    if (!qtApp)
        return 1;
    // The MySQL and spreadsheet classes enter the class registry before the application object
    // makes its database factories and session options by name.
    RegisterMysqlDBClasses();
    RegisterSpreadsheetClasses();
    TDBConvertApp::SetDBAppServices(std::make_unique<TMysqlAppServices>());
    CreateHeavyCacheList();
    int exitCode = 0;
    try {
        exitCode = TRondelo::GetApp()->Run();
    } catch (const EAbort &) {
        // The start was abandoned; what went wrong has been reported already.
        exitCode = 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 1;
    }
    FreeHeavyCacheList();
#if !defined(__SANITIZE_THREAD__)
    // The thread sanitizer reports what it found at the usual end.
    if (argc > 1)
        EndCommandLineRun(exitCode);
#endif
    return exitCode;
}
