// The pack's access to the Oracle client: the installed one, else the client over OCI.
#include "OracleClient.h"

#include "OciClient.h"

namespace {

OracleClient *InstalledClient = nullptr;

}

OracleClient &GetOracleClient()
{
    static TOciClient oci;
    return InstalledClient ? *InstalledClient : oci;
}

void SetOracleClient(OracleClient *Client)
{
    InstalledClient = Client;
}
