// The Oracle client over the Oracle Call Interface of the library loaded at run time.
#pragma once

#include "OracleClient.h"

#include <QVariant>
#include <optional>

class TOciClient : public OracleClient
{
public:
    void Load() override;
    std::unique_ptr<OracleConnection> LogOn(const QString &Username, const QString &Password, const QString &Database,
                                            TConnectAs ConnectAs) override;
    QStringList Aliases() override;
};

namespace Oci {

// Oracle's NUMBER in its variable-length form (length byte, exponent, base-100 digits):
// an integer when integral and within 64 bits, else a double; nullopt when malformed.
std::optional<QVariant> DecodeNumber(const unsigned char *Bytes, int Size);

}
