#pragma once
// The window side of the session object factory: the part packages, controllers, page forms, the
// whole-session package and the view configuration of a convert type. Role classes named by the
// core factory ("ExcelSourceController", "TableDestUIPackage", ...) are made through the class
// registry, after RegisterWizardClasses has entered them.
#include <QString>
#include <memory>

class QWidget;
class TConvertTypeOptions;
class TConvertSession;
class TConvertSessionObjectFactory;
class TPartUIPackage;
class TSourceUIPackage;
class TSourceController;
class TDestController;
class TSourceSetController;
class TDestSetController;
class TItemMapController;
class TFieldMapController;
class TPreviewController;
class TConvertSessionExecuteController;
class TConvertUIPackage;
class TConvertSessionViewConfiguration;
class TWizardDlg;
class TDataConvertController;
class TFileExportController;
class TDestSetContainController;
class TItemMapListController;
class TItemMapGridController;
class TItemMapDestController;

// Enters the wizard's role classes in the class registry; the windowed run calls it at start.
void RegisterWizardClasses();

class TConvertSessionUIFactory {
public:
    // The session object factory of the application (GSessionObjectFactory); raises without one.
    static TConvertSessionObjectFactory &SessionFactory();

    // A type whose class is registered as "ShowDataSourceUIPackage" / "ShowDataSourceController"
    // shows the data of the source registered for its origin type (OriginName).
    static std::unique_ptr<TPartUIPackage> NewSourceUIPackage(const QString &sourceType);
    static std::unique_ptr<TSourceController> NewSourceController(const QString &sourceType);
    // The folder page's package and controller of a folder of items of that type.
    static std::unique_ptr<TPartUIPackage> NewSourceSetChoiceUIPackage(const QString &sourceType);
    static std::unique_ptr<TDataConvertController> NewSourceSetChoiceController(const QString &sourceType);
    // A type registered as "FileDestUIPackage" / "FileDestController" is a file destination.
    static std::unique_ptr<TPartUIPackage> NewDestUIPackage(const QString &destType);
    static std::unique_ptr<TDestController> NewDestController(const QString &destType);
    static std::unique_ptr<TPartUIPackage> NewFileExportUIPackage(const QString &destType);
    static std::unique_ptr<TFileExportController> NewFileExportController(const QString &destType);
    // A type registered as "FolderContainUIPackage" / "FolderContainController" is a folder.
    static std::unique_ptr<TPartUIPackage> NewDestSetContainUIPackage(const QString &destType);
    static std::unique_ptr<TDestSetContainController> NewDestSetContainController(const QString &destType);
    // The parts of a one-to-one item map. No convert type of this program maps items one to one,
    // so there are none to make: each raises.
    static std::unique_ptr<TItemMapListController> NewItemMapListController(const QString &sourceType);
    static std::unique_ptr<TItemMapGridController> NewItemMapGridController(const QString &destType);
    static std::unique_ptr<TItemMapDestController> NewItemMapDestController(const QString &destType);

    static std::unique_ptr<TPartUIPackage> NewSourceAreaUIPackage(const TConvertTypeOptions &options);
    static std::unique_ptr<TPartUIPackage> NewDestAreaUIPackage(const TConvertTypeOptions &options);
    static std::unique_ptr<TPartUIPackage> NewItemMapUIPackage(const TConvertTypeOptions &options);
    static std::unique_ptr<TPartUIPackage> NewFieldMapUIPackage(const TConvertTypeOptions &options);
    static std::unique_ptr<TPartUIPackage> NewPreviewUIPackage(const TConvertTypeOptions &options);
    static std::unique_ptr<TPartUIPackage> NewExecuteUIPackage(const TConvertTypeOptions &options);

    static std::unique_ptr<TSourceSetController> NewSourceSetController(const TConvertTypeOptions &options);
    static std::unique_ptr<TDestSetController> NewDestSetController(const TConvertTypeOptions &options);
    static std::unique_ptr<TItemMapController> NewItemMapController(const TConvertTypeOptions &options);
    static std::unique_ptr<TFieldMapController> NewFieldMapController(const TConvertTypeOptions &options);
    static std::unique_ptr<TPreviewController> NewPreviewController(const TConvertTypeOptions &options);
    static std::unique_ptr<TConvertSessionExecuteController> NewExcuteController(const TConvertTypeOptions &options);

    static std::unique_ptr<TConvertUIPackage> NewConvertUIPackage(const TConvertTypeOptions &options);
    static std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(TConvertSession *session,
                                                                                  TConvertUIPackage *package);
    // A wizard page by item type and page name ("Source", "SourceSet", "SourceFirst", "Dest", "Summary", "Convert").
    static std::unique_ptr<TWizardDlg> NewDialog(const QString &itemType, const QString &dialogName,
                                                 QWidget *parent = nullptr);

private:
    static void RequireKnownKind(const QString &operation, const TConvertTypeOptions &options);
};
