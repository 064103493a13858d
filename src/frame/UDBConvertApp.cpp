/*
 * Makes the source and destination factories through one installed services object, then lends
 * them to the command-line run, the logon lookups and the version texts. The services have to be
 * installed before InitDBFactories runs, since that is where the factories are made and copied to
 * the global pointers. FreeDBFactories hands them back to the services. Without services no
 * factory is made, the info texts carry no versions and a command-line run throws.
 */
#include "frame/UDBConvertApp.h"

#include "frame/base/ULog.h"

#include <cstdio>

TDBObjectFactory *GSourceDBObjectFactory = nullptr;
TDBObjectFactory *GDestDBObjectFactory = nullptr;
TDBConvertObjectFactory *GSourceConvertObjectFactory = nullptr;
TDBConvertObjectFactory *GDestConvertObjectFactory = nullptr;

namespace {

std::unique_ptr<TDBAppServices> &Services()
{
    // A function-local static is constructed on first use, so the holder is ready even when called
    // during static initialization.
    static std::unique_ptr<TDBAppServices> services;
    return services;
}

} // namespace

TDBConvertApp::~TDBConvertApp()
{
    // Runs while this class's part of the object still exists; from the base destructor, virtual
    // calls would no longer reach the overrides here.
    FreeParts();
}

TDBConvertApp *TDBConvertApp::GetApp()
{
    // The cast gives null both when GApp is null and when it is an application of another class,
    // so both cases throw.
    auto *app = dynamic_cast<TDBConvertApp *>(GApp);
    if (!app)
        throw Exception(QStringLiteral("TDBConvertApp not create."));
    return app;
}

void TDBConvertApp::SetDBAppServices(std::unique_ptr<TDBAppServices> services)
{
    // Takes ownership and destroys any services installed earlier, so pointers from
    // GetDBAppServices do not outlive a second call.
    Services() = std::move(services);
}

TDBAppServices *TDBConvertApp::GetDBAppServices()
{
    return Services().get();
}

void TDBConvertApp::InitSourceDBName()
{
    // An empty name makes InitDBFactories skip the source database factory; a subclass with a
    // database source overrides this.
    FSourceDBName.clear();
}

void TDBConvertApp::InitDestDBName()
{
    FDestDBName = QStringLiteral("Mysql");
}

void TDBConvertApp::InitDBFactories()
{
    // Both names are set first because the choice of factories below depends on them.
    InitSourceDBName();
    InitDestDBName();
    TDBAppServices *services = GetDBAppServices();
    if (services) {
        if (!FSourceDBName.isEmpty())
            FSourceDBObjectFactory = services->NewDBObjectFactory(FSourceDBName);
        // With one shared database the destination borrows the source pointer and its own name is
        // not used to make a factory.
        if (IsSameDB())
            FDestDBObjectFactory = FSourceDBObjectFactory;
        else if (!FDestDBName.isEmpty())
            FDestDBObjectFactory = services->NewDBObjectFactory(FDestDBName);
        // Made even when the database factory is null, as with the default empty source name; the
        // services accept null here.
        FSourceConvertObjectFactory = services->NewDBConvertObjectFactory(FSourceDBObjectFactory);
        FDestConvertObjectFactory = services->NewDBConvertObjectFactory(FDestDBObjectFactory);
    }
    // Published even without services, in which case all four globals are null.
    GSourceDBObjectFactory = FSourceDBObjectFactory;
    GDestDBObjectFactory = FDestDBObjectFactory;
    GSourceConvertObjectFactory = FSourceConvertObjectFactory;
    GDestConvertObjectFactory = FDestConvertObjectFactory;
}

void TDBConvertApp::FreeDBFactories()
{
    // The globals are cleared before anything is freed, so they never point at a released factory.
    GSourceDBObjectFactory = nullptr;
    GDestDBObjectFactory = nullptr;
    GSourceConvertObjectFactory = nullptr;
    GDestConvertObjectFactory = nullptr;
    TDBAppServices *services = GetDBAppServices();
    if (!services)
        return;
    if (FSourceDBObjectFactory)
        services->FreeDBObjectFactory(FSourceDBObjectFactory);
    // When the database is shared both members hold the same pointer, which was already released
    // above.
    if (FDestDBObjectFactory && !IsSameDB())
        services->FreeDBObjectFactory(FDestDBObjectFactory);
    if (FSourceConvertObjectFactory)
        services->FreeDBConvertObjectFactory(FSourceConvertObjectFactory);
    if (FDestConvertObjectFactory)
        services->FreeDBConvertObjectFactory(FDestConvertObjectFactory);
    FSourceDBObjectFactory = FDestDBObjectFactory = nullptr;
    FSourceConvertObjectFactory = FDestConvertObjectFactory = nullptr;
}

TDBLogonOption *TDBConvertApp::GetSourceLogonOption()
{
    TDBAppServices *services = GetDBAppServices();
    return services && FSourceDBObjectFactory ? services->GetLogonOption(FSourceDBObjectFactory) : nullptr;
}

TDBLogonOption *TDBConvertApp::GetDestLogonOption()
{
    TDBAppServices *services = GetDBAppServices();
    return services && FDestDBObjectFactory ? services->GetLogonOption(FDestDBObjectFactory) : nullptr;
}

TCmdLineResult TDBConvertApp::RunCommandLine()
{
    TDBAppServices *services = GetDBAppServices();
    if (!services) {
        const QString text = QStringLiteral("The command-line run is not available: no database library is installed.");
        TLog::GetCmdLineLogger()->Error(text);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        throw Exception(text);
    }
    // The context only borrows the factories; this object keeps ownership during and after the
    // run.
    TDBCmdLineContext context;
    context.Arguments = GetArguments();
    context.SourceDBObjectFactory = FSourceDBObjectFactory;
    context.DestDBObjectFactory = FDestDBObjectFactory;
    context.SourceConvertObjectFactory = FSourceConvertObjectFactory;
    context.DestConvertObjectFactory = FDestConvertObjectFactory;
    context.SessionObjectFactory = GetSessionObjectFactory();
    return services->RunCommandLine(context);
}

QString TDBConvertApp::DBInfo(TDBObjectFactory *factory, const QString &kindName)
{
    TDBAppServices *services = GetDBAppServices();
    if (!services || !factory)
        return QString();
    const QString version = services->GetConnectedServerVersion(factory);
    // An empty version means the connection is not open, so no text is given rather than a kind
    // without a version. With kind "Mysql" and version "8.0" the result is "DB Type:
    // Mysql\r\nVersion: 8.0".
    if (version.isEmpty())
        return QString();
    return QStringLiteral("DB Type: ") + kindName + QStringLiteral("\r\nVersion: ") + version;
}

QString TDBConvertApp::GetSourceDBInfo()
{
    return DBInfo(FSourceDBObjectFactory, FSourceDBName);
}

QString TDBConvertApp::GetDestDBInfo()
{
    return DBInfo(FDestDBObjectFactory, FDestDBName);
}

QString TDBConvertApp::GetSystemInfo()
{
    QString info = TApp::GetSystemInfo();
    TDBAppServices *services = GetDBAppServices();
    if (!services)
        return info;
    // Each side adds its line independently, so an unconnected source does not hide the
    // destination's version.
    if (FSourceDBObjectFactory) {
        const QString version = services->GetConnectedServerVersion(FSourceDBObjectFactory);
        if (!version.isEmpty())
            info += QStringLiteral("\r\nSource DB Version: ") + version;
    }
    if (FDestDBObjectFactory) {
        const QString version = services->GetConnectedServerVersion(FDestDBObjectFactory);
        if (!version.isEmpty())
            info += QStringLiteral("\r\nDest DB Version: ") + version;
    }
    return info;
}
