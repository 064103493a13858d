/*
 * Builds, publishes and frees the parts of the one application object. The constructor only claims
 * GApp; MakeParts runs afterwards because it calls virtual methods that a derived class
 * implements. Run hands over to the base class and then deletes the object, which therefore has to
 * be allocated with new, as CreateApp does.
 */
#include "frame/UConvertApp.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/ULogonBatchFileCreator.h"
#include "frame/USessionManager.h"
#include "frame/base/ULog.h"

#include <cstdio>

TConvertSessionObjectFactory *GSessionObjectFactory = nullptr;
bool GFormatDatesOnDBRead = false;

TConvertApp::TConvertApp(const QStringList &processArguments) : TApp(processArguments)
{
    // A process never has two application objects.
    if (GApp)
        throw EAbort(QStringLiteral("Operation aborted"));
    GApp = this;
}

TConvertApp::~TConvertApp()
{
    // FreeDBFactories no longer answers here; a derived class has called FreeParts already.
    if (!FPartsFreed) {
        // The global is cleared only if it still points to this object's factory, and before that
        // factory is freed, so it never dangles.
        if (GSessionObjectFactory == FSessionObjectFactory.get())
            GSessionObjectFactory = nullptr;
        FSessionObjectFactory.reset();
        FSessionManager.reset();
        FBatchFileCreator.reset();
    }
    if (GApp == this)
        GApp = nullptr;
}

TConvertApp *TConvertApp::GetApp()
{
    // The cast gives null both for a missing object and for one of another class, so either raises
    // the exception.
    auto *app = dynamic_cast<TConvertApp *>(GApp);
    if (!app)
        throw Exception(QStringLiteral("TConvertApp not create."));
    return app;
}

void TConvertApp::MakeParts()
{
    try {
        NewSessionObjectFactory();
        InitDBFactories();
        GSessionObjectFactory = FSessionObjectFactory.get();
        GFormatDatesOnDBRead = FormatDatesOnDBRead();
        FBatchFileCreator = std::make_unique<TLogonBatchFileCreator>();
        FBatchFileCreator->SetSourceLogonOption(GetSourceLogonOption());
        FBatchFileCreator->SetTargetLogonOption(GetDestLogonOption());
        FSessionManager = std::make_unique<TSessionManager>();
        FSessionManager->SetBatchFileCreator(FBatchFileCreator.get());
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        TLog::GetGlobalLogger()->Error(message);
        // A command-line run never shows a window: its report goes to stderr (and the log above).
        if (IsCommandLine())
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        else
            ShowErrorReport(message);
        // The error has been reported by now; EAbort only tells the caller to give up the start.
        throw EAbort(message);
    }
}

void TConvertApp::FreeParts()
{
    if (FPartsFreed)
        return;
    // Set first, so that neither a repeated call nor the destructor frees the parts again.
    FPartsFreed = true;
    if (GSessionObjectFactory == FSessionObjectFactory.get())
        GSessionObjectFactory = nullptr;
    FSessionObjectFactory.reset();
    FreeDBFactories();
    FSessionManager.reset();
    FBatchFileCreator.reset();
    GFormatDatesOnDBRead = false;
}

int TConvertApp::Run()
{
    int exitCode = 0;
    try {
        exitCode = TApp::Run();
    } catch (...) {
        delete GetApp();
        throw;
    }
    // Nothing of this object may be touched after the delete, which is why the exit code is held
    // in a local variable.
    delete GetApp();
    return exitCode;
}
