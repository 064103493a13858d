#pragma once
// The class registry: makes objects from a unit-qualified class name ("UMysqlWriter.TMysqlWriter")
// and narrows objects to the class their user needs with a checked cast.
//
// Classes are entered by explicit calls (each library has a registration function that its users
// call at start-up), never by static initialisers, so the order of registration is visible.
//   TRttiUtil::RegisterClassType<TMysqlWriter>();                       // "UMysqlWriter.TMysqlWriter"
//   TRttiUtil::RegisterClassType<TMysqlWriter>(QStringLiteral("UUniDBWriter")); // a unit breaking the rule
//   auto writer = TRttiUtil::CreateObject<TDBWriter>(QStringLiteral("UMysqlWriter.TMysqlWriter"));
//
// Plain classes derive from TObject and have a default constructor (CreateObject). Component classes
// derive from QObject and take an owner QObject * as their only constructor argument; a window, whose
// parent is a QWidget *, registers with RegisterComponentType and a creator of its own. The owner
// frees a component unless the caller takes it back.
#include "frame/base/UException.h"
#include "frame/base/UObject.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

// The object is not of the kind asked for: a class registered as a plain class made as a component,
// or a component made as a plain class.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};

class TRttiUtil {
public:
    using TObjectCreator = std::function<TObject *()>;
    using TComponentCreator = std::function<QObject *(QObject *owner)>;

    // Registers T under its unit-qualified name. unitName defaults to the class name with "U" in
    // place of its leading "T". Registering a class twice is harmless.
    template <class T>
    static void RegisterClassType(const QString &unitName = QString())
    {
        const QString className = ClassNameOf<T>();
        const QString unit = unitName.isEmpty() ? DefaultUnitName(className) : unitName;
        TObjectCreator objectCreator;
        TComponentCreator componentCreator;
        if constexpr (std::is_base_of_v<TObject, T>)
            objectCreator = [] { return static_cast<TObject *>(new T()); };
        if constexpr (std::is_base_of_v<QObject, T> && std::is_constructible_v<T, QObject *>)
            componentCreator = [](QObject *owner) { return static_cast<QObject *>(new T(owner)); };
        static_assert(std::is_base_of_v<TObject, T> || std::is_base_of_v<QObject, T>,
                      "only TObject and QObject descendants can be made by name");
        static_assert(!std::is_base_of_v<TObject, T> || std::is_default_constructible_v<T>,
                      "a plain class made by name needs a default constructor");
        static_assert(!std::is_base_of_v<QObject, T> || std::is_constructible_v<T, QObject *>,
                      "a component without a QObject * constructor registers with RegisterComponentType");
        RegisterCreators(unit + QLatin1Char('.') + className, std::move(objectCreator), std::move(componentCreator));
    }

    // Registers a component class whose constructor takes something other than a QObject * owner
    // (a window takes a QWidget * parent): the creator narrows the owner itself.
    template <class T>
    static void RegisterComponentType(TComponentCreator creator, const QString &unitName = QString())
    {
        static_assert(std::is_base_of_v<QObject, T>, "a component derives from QObject");
        const QString className = ClassNameOf<T>();
        const QString unit = unitName.isEmpty() ? DefaultUnitName(className) : unitName;
        RegisterCreators(unit + QLatin1Char('.') + className, TObjectCreator(), std::move(creator));
    }

    static bool IsRegistered(const QString &qualifiedName);

    // Makes a new object of the class registered under qualifiedName. An unknown name is logged
    // at error level on "Global" and raised: "Can not find class type: " + name.
    static std::unique_ptr<TObject> CreateObject(const QString &qualifiedName);

    // The same, narrowed to T by the checked cast; an object of another class is freed, not leaked.
    template <class T>
    static std::unique_ptr<T> CreateObject(const QString &qualifiedName)
    {
        std::unique_ptr<TObject> object = CreateObject(qualifiedName);
        T *typed = Cast<T>(object.get());
        object.release();
        return std::unique_ptr<T>(typed);
    }

    // Makes a new component owned by owner (which may be null: the caller then owns it).
    static QObject *CreateComponent(const QString &qualifiedName, QObject *owner);

    template <class T>
    static T *CreateComponent(const QString &qualifiedName, QObject *owner)
    {
        QObject *component = CreateComponent(qualifiedName, owner);
        try {
            return Cast<T>(component);
        } catch (...) {
            delete component;
            throw;
        }
    }

    // The checked cast: null gives null; an object of class T or a class derived from T is returned
    // as T; anything else raises "Cast Error: <S> to <T>, Real type: <actual class>", where S is the
    // static type the caller holds. The object is left as it was.
    template <class T, class S>
    static T *Cast(S *object)
    {
        if (!object)
            return nullptr;
        if (T *typed = dynamic_cast<T *>(object))
            return typed;
        throw Exception(CastErrorText(ClassNameOf<S>(), ClassNameOf<T>(), RealClassName(*object)));
    }

    // The class name without namespaces or template decoration: "TMysqlWriter".
    template <class T>
    static QString ClassNameOf() { return ClassNameFromTypeInfo(typeid(T)); }

    template <class T>
    static QString RealClassName(const T &object) { return ClassNameFromTypeInfo(typeid(object)); }

    static QString DefaultUnitName(const QString &className);
    static QString CastErrorText(const QString &sourceClass, const QString &targetClass, const QString &realClass);
    static QString ClassNameFromTypeInfo(const std::type_info &info);

private:
    static void RegisterCreators(const QString &qualifiedName, TObjectCreator objectCreator,
                                 TComponentCreator componentCreator);
};
