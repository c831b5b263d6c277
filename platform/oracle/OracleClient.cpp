// The pack's access to the Oracle client and its default on a machine without one.
#include "OracleClient.h"

#include "SysUtils.h"

namespace {

// Stands in for the Oracle client library where none can be loaded.
class TMissingOracleClient : public OracleClient
{
public:
    void Load() override
    {
        throw Exception(QStringLiteral("Oracle client library could not be loaded"));
    }
    std::unique_ptr<OracleConnection> LogOn(const QString &, const QString &, const QString &, TConnectAs) override
    {
        Load();
        return nullptr;
    }
    QStringList Aliases() override { return {}; }
};

OracleClient *InstalledClient = nullptr;

}

OracleClient &GetOracleClient()
{
    static TMissingOracleClient missing;
    return InstalledClient ? *InstalledClient : missing;
}

void SetOracleClient(OracleClient *Client)
{
    InstalledClient = Client;
}
