#pragma once
// The logon settings of any kind: the password with its save and scrambling flags, and the list of
// remembered logons in the registry (one subkey per logon, "LastServer" naming the last one used).
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>

class TLogonOption : public TObject {
public:
    QString Password;
    bool SavePassword = false;
    bool PasswordEncrypted = false;
    QString ErrorText;
    QString UseUnicode;

    virtual QString GetRegistryKey() const = 0;
    virtual bool Validate() = 0;
    virtual void LoadRegistry(const QString &logonName);
    virtual void SaveRegistry(const QString &logonName);
    virtual void LoadIni(const QString &fileName, const QString &section);
    virtual void SaveIni(const QString &fileName, const QString &section);
    virtual QString GetTypeName() const = 0;
    // params: "name=value" texts; names are matched without regard to letter case.
    virtual void LoadFromCmdParams(const QStringList &params) = 0;
    virtual QString GetCmdParamsText() const = 0;
    // The argument names LoadFromCmdParams reads, in pairs: the long name, then the short one.
    virtual QStringList GetCmdParamNames() const { return {}; }
    virtual QString Describe() const { return QString(); }

    QString GetServerKey(const QString &logonName) const;
    static QString EncodeServerName(const QString &name);
    static QString DecodeServerName(const QString &storedName);
    // The remembered logons, decoded, without "LastTime".
    void GetServerList(QStringList &list) const;
    QString GetLastServer(const QString &role = QString()) const;
    void SetLastServer(const QString &logonName, const QString &role = QString()) const;

    // The value of `name` in a "name=value" list (first match, without regard to case); empty when absent.
    static QString CmdParamValue(const QStringList &params, const QString &name);
};
