#pragma once
// "About": the product name, the maker's copyright and the program's version.
#include <QDialog>
#include <QString>

class QLabel;
class TVersionLabel;

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    QLabel *ProductName;
    QLabel *Copyright;
    QLabel *Comments;
    TVersionLabel *VersionLabel1;
    QLabel *ProgramIcon;
    QLabel *HyperType;
    QLabel *HyperLink1;
};

class TAboutBoxDialog {
public:
    QString ProductName;
    QString Copyright;
    QString Comments;
    QString LinkKind;  // "Homepage:" or "Support:"
    QString Link;

    // Fills the about form and shows it modally.
    void Execute(QWidget *parent);
    // The product name followed by the processor family of this build: "Rondelo (x86_64)".
    static QString ProductCaption(const QString &productName);
    // The address a click on the link opens: the link itself for a home page, "mailto:" + link
    // for support; empty for any other kind.
    static QString LinkTarget(const QString &kind, const QString &link);
};
