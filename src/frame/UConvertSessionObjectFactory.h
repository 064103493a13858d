#pragma once
// Makes every object a session is built of, by convert type: sessions (empty or from a file),
// their set models and item maps, and by source or destination type and role the classes that
// each library registers (options, controllers, UI packages). A role names a short class name
// ("ExcelSourceOptions"), made through the class registry as "UExcelSourceOptions.TExcelSourceOptions".
//
// A subclass registers its convert types in its constructor through RegisterAll.
#include "frame/USessionFileSetting.h"
#include "frame/USessionObjectFactory.h"
#include "frame/base/URttiUtil.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

class TConvertSession;
class TConvertTypeOptions;
class TSourceOptions;
class TDestOptions;
class TSourceSetChoiceOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TFileExportOptions;
class TDestSetContainOptions;
class TItemMapListOptions;
class TItemMapDestOptions;

class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    bool IsSessionFileExt(const QString &fileName) override;
    // The convert type from the keys of the file's session section, else from its extension.
    std::unique_ptr<TTaskSession> NewSessionFromFile(const QString &fileName) override;
    std::unique_ptr<TSessionExecutor> NewExecutor(const QString &fileName) override;
    std::unique_ptr<TOutputer> NewLogOutputer(const QString &fileName, const QString &logFileName) override;

    std::unique_ptr<TConvertSession> NewConvertSessionFromFile(const QString &fileName);
    std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> options);

    void RegisterSourceClass(const QString &type, const QString &role, const QString &shortName);
    void RegisterDestClass(const QString &type, const QString &role, const QString &shortName);
    QString GetSourceTypeClass(const QString &type, const QString &role) const;
    QString GetDestTypeClass(const QString &type, const QString &role) const;
    // All four texts empty when the convert type has no setting.
    TSessionFileSetting GetFileSetting(const QString &convertType) const;
    // Found without regard to letter case; empty when none.
    QString GetConvertTypeByExt(const QString &extension) const;
    static bool IsFileType(const QString &itemType);
    static QString GetItemsWord(const QString &type);
    static QString QualifiedClassName(const QString &shortName);
    static QString OriginName(const QString &type);

    // The class registered for the type and role, made by name and checked against T.
    template <class T>
    std::unique_ptr<T> NewSourceRole(const QString &sourceType, const QString &role) const
    {
        return TRttiUtil::CreateObject<T>(QualifiedClassName(GetSourceTypeClass(sourceType, role)));
    }
    template <class T>
    std::unique_ptr<T> NewDestRole(const QString &destType, const QString &role) const
    {
        return TRttiUtil::CreateObject<T>(QualifiedClassName(GetDestTypeClass(destType, role)));
    }

    std::unique_ptr<TSourceOptions> NewSourceOptions(const QString &sourceType);
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const QString &sourceType);
    // A type registered as "FileDestOptions" is a file destination of that type.
    std::unique_ptr<TDestOptions> NewDestOptions(const QString &destType);
    std::unique_ptr<TFileExportOptions> NewFileExportOptions(const QString &destType);
    // A type registered as "FolderContainOptions" is a folder of files of that type.
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const QString &destType);
    // The two parts of a one-to-one item map. No convert type of this program maps items one to
    // one, so there are none to make: both raise.
    std::unique_ptr<TItemMapListOptions> NewItemMapListOptions(const QString &sourceType);
    std::unique_ptr<TItemMapDestOptions> NewItemMapDestOptions(const QString &destType);

    // By the kind of convert type (one to one, N to one, N to N).
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions &options);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions &options);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions &options);

protected:
    // Runs the four registration hooks in order; subclasses call it from their constructor.
    void RegisterAll();
    virtual void RegisterFileExtensions() = 0;
    virtual void RegisterFileSettings() = 0;
    virtual void RegisterDialogs() = 0;
    virtual void RegisterRoleClasses() = 0;

    void RegisterFileExtension(const QString &extension, const QString &convertType);
    void RegisterFileSetting(const QString &convertType, const TSessionFileSetting &setting);

private:
    using TTypeClassList = QList<QPair<QString, QString>>;  // type, short class name
    static QString LookupTypeClass(const QHash<QString, TTypeClassList> &roles, const QString &type,
                                   const QString &role, const QString &operation, const QString &side);
    static void SetTypeClass(QHash<QString, TTypeClassList> &roles, const QString &type, const QString &role,
                             const QString &shortName);
    static Exception KindError(const QString &operation, const TConvertTypeOptions &options);

    QList<QPair<QString, QString>> FExtensions;  // extension, convert type
    QHash<QString, TSessionFileSetting> FFileSettings;
    QHash<QString, TTypeClassList> FSourceRoles;
    QHash<QString, TTypeClassList> FDestRoles;
};
