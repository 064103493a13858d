// Program entry: builds the application object and runs it. A run with arguments is a
// command-line run and needs no display (QCoreApplication); only the windowed run creates a
// QApplication.
#include "app/UGuardedApplication.h"
#include "app/UWindowedRun.h"
#include "frame/UHeavyCache.h"
#include "frame/URondelo.h"
#include "mysql/UMysqlAppServices.h"
#include "mysql/UMysqlDBClassInit.h"
#include "spreadsheet/USpreadsheetClasses.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> qtApp;
    if (argc > 1) {
        qtApp = std::make_unique<TGuardedApplication<QCoreApplication>>(argc, argv);
    } else {
        qtApp = std::make_unique<TGuardedApplication<QApplication>>(argc, argv);
        InstallWindowedRun();
    }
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
    return exitCode;
}
