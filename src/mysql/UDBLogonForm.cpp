#include "mysql/UDBLogonForm.h"

#include "frame/base/ULog.h"
#include "mysql/UDBLogonOption.h"
#include "mysql/USSHConnection.h"
#include "mysql/db/UUniConnection.h"

void TDBLogonForm::SetConnection(TUniConnection *connection)
{
    FConnection = connection;
    InitForm();
}

void TDBLogonForm::DoConnect()
{
    if (FLogonOption && FLogonOption->UseSSH && FTunnel) {
        FTunnel->DestPort = FConnection->Port();
        FTunnel->Connect();
        FConnection->SetServer(QStringLiteral("127.0.0.1"));
        FConnection->SetPort(FTunnel->LocalPort);
    }
    FConnection->Connect();
}

void TDBLogonForm::ConnectAndRemember()
{
    SaveToOption(*FLogonOption);
    FLogonOption->ApplyToConnectionWithSSH(*FConnection, *FTunnel);
    DoConnect();
    if (!FConnection->Connected()) return;
    const QString title = FLogonOption->GetConnectionTitle(*FConnection);
    FLogonOption->SaveRegistry(title);
    FLogonOption->SetLastServer(title);
    TLog::GetGlobalLogger()->Debug(FLogonOption->Describe());
}

QString TDBLogonForm::ChooseRecentLogon(const QStringList &recent, const QString &lastServer)
{
    if (recent.isEmpty()) return QString();
    return recent.contains(lastServer) ? lastServer : recent.first();
}

QString TDBLogonForm::ChooseDefaultSchema(const QStringList &schemas)
{
    static const QStringList systemSchemas = {QStringLiteral("information_schema"), QStringLiteral("performance_schema"),
                                              QStringLiteral("mysql")};
    for (const QString &schema : schemas)
        if (!systemSchemas.contains(schema, Qt::CaseInsensitive)) return schema;
    return schemas.isEmpty() ? QString() : schemas.first();
}
