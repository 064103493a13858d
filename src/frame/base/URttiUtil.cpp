/*
 * Keeps a process-wide table of creator functions and makes objects by looking a name up in it.
 * Registration fills the table, and both creation calls go through FindEntryOrRaise, which hands
 * back a copy of the entry, so the creator runs after the lock is released. The name helpers below
 * supply the default unit names, the keys' class part and the cast messages for the header's
 * templates.
 */
#include "frame/base/URttiUtil.h"

#include "frame/base/ULog.h"

#include <QHash>
#include <cxxabi.h>
#include <cstdlib>
#include <mutex>

namespace {

struct TClassEntry {
    // Keeps the spelling given at registration for error messages, since the key has lost its
    // letter case.
    QString QualifiedName;
    TRttiUtil::TObjectCreator ObjectCreator;
    TRttiUtil::TComponentCreator ComponentCreator;
};

// Keyed by the lower-case qualified name: a name composed in another letter case still finds its class.
struct TClassRegistry {
    std::mutex Lock;
    QHash<QString, TClassEntry> Entries;
};

TClassRegistry &Registry()
{
    // Built on first use, so a registration made early at start-up still finds a constructed
    // table.
    static TClassRegistry registry;
    return registry;
}

TClassEntry FindEntryOrRaise(const QString &qualifiedName)
{
    {
        // The inner block ends the lock before the error is logged. Returning a copy also lets a
        // creator call the registry again without deadlocking on this non-recursive mutex.
        TClassRegistry &registry = Registry();
        std::lock_guard<std::mutex> guard(registry.Lock);
        auto it = registry.Entries.constFind(qualifiedName.toLower());
        if (it != registry.Entries.constEnd())
            return it.value();
    }
    const QString text = QStringLiteral("Can not find class type: ") + qualifiedName;
    TLog::GetGlobalLogger()->Error(text);
    throw Exception(text);
}

} // namespace

void TRttiUtil::RegisterCreators(const QString &qualifiedName, TObjectCreator objectCreator,
                                 TComponentCreator componentCreator)
{
    TClassRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    // Insert replaces an entry with the same key, so the latest registration of a name wins.
    registry.Entries.insert(qualifiedName.toLower(),
                            TClassEntry{qualifiedName, std::move(objectCreator), std::move(componentCreator)});
}

bool TRttiUtil::IsRegistered(const QString &qualifiedName)
{
    TClassRegistry &registry = Registry();
    std::lock_guard<std::mutex> guard(registry.Lock);
    return registry.Entries.contains(qualifiedName.toLower());
}

std::unique_ptr<TObject> TRttiUtil::CreateObject(const QString &qualifiedName)
{
    const TClassEntry entry = FindEntryOrRaise(qualifiedName);
    // An empty creator marks a class that was registered without the plain-object form; calling it
    // would raise std::bad_function_call instead of this message.
    if (!entry.ObjectCreator)
        throw EInvalidCast(QStringLiteral("Invalid class typecast: ") + entry.QualifiedName +
                           QStringLiteral(" is not a plain class"));
    return std::unique_ptr<TObject>(entry.ObjectCreator());
}

QObject *TRttiUtil::CreateComponent(const QString &qualifiedName, QObject *owner)
{
    const TClassEntry entry = FindEntryOrRaise(qualifiedName);
    if (!entry.ComponentCreator)
        throw EInvalidCast(QStringLiteral("Invalid class typecast: ") + entry.QualifiedName +
                           QStringLiteral(" is not a component"));
    return entry.ComponentCreator(owner);
}

QString TRttiUtil::DefaultUnitName(const QString &className)
{
    // "TMysqlWriter" gives "UMysqlWriter"; a name without the "T", such as "Foo", gives "UFoo".
    if (className.startsWith(QLatin1Char('T')))
        return QLatin1Char('U') + className.mid(1);
    return QLatin1Char('U') + className;
}

QString TRttiUtil::CastErrorText(const QString &sourceClass, const QString &targetClass, const QString &realClass)
{
    return QStringLiteral("Cast Error: ") + sourceClass + QStringLiteral(" to ") + targetClass +
           QStringLiteral(", Real type: ") + realClass;
}

QString TRttiUtil::ClassNameFromTypeInfo(const std::type_info &info)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    QString name = (status == 0 && demangled) ? QString::fromLatin1(demangled) : QString::fromLatin1(info.name());
    // The demangler allocates its result with malloc, so it is released with free, which also
    // accepts the null of a failed call.
    std::free(demangled);
    // Classes inside a namespace ("detail::TFoo") show by their own name.
    const int templateStart = name.indexOf(QLatin1Char('<'));
    // Only the part before "<" is searched, so a "::" inside template arguments is not taken for
    // the class's own scope.
    const QString head = templateStart >= 0 ? name.left(templateStart) : name;
    const int scope = head.lastIndexOf(QStringLiteral("::"));
    if (scope >= 0)
        name = name.mid(scope + 2);
    return name;
}
