#pragma once
// UI packages find the controls of a page form by their component names. A required control that
// the form lacks raises "Can not find '<name>' in '<form>'"; every control found must be of the
// expected class (EInvalidCast otherwise).
#include "frame/base/UObject.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UFormUseMode.h"

#include <QWidget>

class TUIPackage : public TObject {
public:
    virtual void Install(QWidget *form) {}

protected:
    template <class T>
    static T *FindRequired(QWidget *form, const QString &name)
    {
        return CheckedControl<T>(FindComponentOrRaise(*form, name), name);
    }
    template <class T>
    static T *FindOptional(QWidget *form, const QString &name)
    {
        return CheckedControl<T>(FindComponentOrNil(*form, name), name);
    }

private:
    template <class T>
    static T *CheckedControl(QObject *control, const QString &name)
    {
        if (!control)
            return nullptr;
        if (T *typed = qobject_cast<T *>(control))
            return typed;
        throw EInvalidCast(QStringLiteral("Invalid class typecast: '%1' is %2, not %3")
                               .arg(name, QString::fromLatin1(control->metaObject()->className()),
                                    QString::fromLatin1(T::staticMetaObject.className())));
    }
};

// The base of every package that binds one part of a page; an empty one serves a part without
// controls.
class TPartUIPackage : public TUIPackage {
};
