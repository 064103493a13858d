/*
 * Fills the session object factory with the session kinds of this program. An extension leads to a
 * session type, the session type to its file settings, and a source or destination type with a
 * role name to a class name. The tables are linked by these strings alone, so a spelling changed
 * in one place must change in the others.
 */
#include "frame/UFenmarqSessionObjectFactory.h"

#include "frame/UFolderChoiceOptions.h"

TFenmarqSessionObjectFactory::TFenmarqSessionObjectFactory()
{
    // Called here and not from a base constructor, where virtual calls would not yet reach the
    // overrides below.
    RegisterAll();
}

void TFenmarqSessionObjectFactory::RegisterFileExtensions()
{
    // The extension is registered with its dot, while the file setting below gives it as "xlf"
    // without one.
    RegisterFileExtension(QStringLiteral(".xlf"), QStringLiteral("ExcelToTable"));
    RegisterFileExtension(QStringLiteral(".xln"), QStringLiteral("ExcelSetToTable"));
}

void TFenmarqSessionObjectFactory::RegisterFileSettings()
{
    // The key repeats the session type that the extension was registered with.
    RegisterFileSetting(QStringLiteral("ExcelToTable"),
                        {QStringLiteral("SessionList"), QStringLiteral("1 To 1 Excel Load Session (*.xlf)|*.xlf"),
                         QStringLiteral("xlf"), QStringLiteral("Load")});
    RegisterFileSetting(QStringLiteral("ExcelSetToTable"),
                        {QStringLiteral("NTo1SessionList"), QStringLiteral("N To 1 Excel Load Session (*.xln)|*.xln"),
                         QStringLiteral("xln"), QStringLiteral("Load")});
}

void TFenmarqSessionObjectFactory::RegisterRoleClasses()
{
    const QString excel = QStringLiteral("Excel");
    const QString table = QStringLiteral("Table");
    RegisterSourceClass(excel, QStringLiteral("SourceUIPackage"), QStringLiteral("ExcelSourceUIPackage"));
    RegisterSourceClass(excel, QStringLiteral("SourceOptions"), QStringLiteral("ExcelSourceOptions"));
    RegisterSourceClass(excel, QStringLiteral("SourceController"), QStringLiteral("ExcelSourceController"));
    RegisterDestClass(table, QStringLiteral("DestUIPackage"), QStringLiteral("TableDestUIPackage"));
    RegisterDestClass(table, QStringLiteral("DestOptions"), QStringLiteral("TableDestOptions"));
    RegisterDestClass(table, QStringLiteral("DestController"), QStringLiteral("TableDestController"));
    // The folder choice is registered under the Excel source type, beside the roles for a single
    // workbook, because it supplies the source set.
    RegisterSourceClass(excel, QStringLiteral("SourceSetChoiceUIPackage"), QStringLiteral("FolderChoiceUIPackage"));
    RegisterSourceClass(excel, QStringLiteral("SourceSetChoiceOptions"), QStringLiteral("FolderChoiceOptions"));
    RegisterSourceClass(excel, QStringLiteral("SourceSetChoiceController"), QStringLiteral("FolderChoiceController"));
    // The folder choice is this library's own class.
    TRttiUtil::RegisterClassType<TFolderChoiceOptions>();
}
