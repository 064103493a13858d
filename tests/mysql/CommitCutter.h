#pragma once
// A relay on 127.0.0.1 between a client and the MariaDB test server that cuts the connection at
// one chosen COMMIT: before the server sees it (the rows are not stored) or after the server has
// answered it (the rows are stored, but the client never hears so). Every other byte passes as
// it is, and every later connection passes untouched, so the client can reconnect through it.
// Pulled, it stands for a server gone for good: every connection is cut and every new one closed
// at once.
#include "MysqlRelay.h"

namespace writertest {

class TCommitCutter : public TMysqlRelay {
public:
    enum TMode { cmBeforeCommit, cmAfterAnswer };

    // Cuts at the `cutAt`-th COMMIT (1-based) that passes through.
    TCommitCutter(int serverPort, TMode mode, int cutAt) : TMysqlRelay(serverPort), FMode(mode), FCutAt(cutAt) {}
    ~TCommitCutter() override { Stop(); }

    bool HasCut() const { return FCut; }

protected:
    TVerdict OnClientPacket(const QByteArray &packet) override
    {
        if (!IsCommit(packet) || FCut || ++FCommits != FCutAt)
            return vPass;
        FCut = true;
        return FMode == cmBeforeCommit ? vCut : vPassHideAnswer;
    }

private:
    TMode FMode;
    int FCutAt;
    std::atomic<bool> FCut{false};
    std::atomic<int> FCommits{0};
};

}  // namespace writertest
