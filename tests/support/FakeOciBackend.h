// What the fake Oracle client library asks of the server behind it: plain calls with
// Qt values, errors as code and text (nothing thrown across the library boundary).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct FakeOciError
{
    int Code = 0;  // 0: none
    QString Text;  // the server's text, lines joined with "\n", no trailing line break
};

// One bound variable as the client sent it; a PL/SQL block may change Value.
struct FakeOciBind
{
    QString Name;     // as bound, with its colon
    int SqlType = 0;  // the external type it was bound with (1 text, 3 integer, 22 double, 12 date)
    QVariant Value;   // an invalid QVariant for Null
};

struct FakeOciResult
{
    QStringList Columns;
    QList<QVariantList> Rows;  // invalid or null QVariants for Null
    int RowsProcessed = 0;
};

class FakeOciBackend
{
public:
    virtual ~FakeOciBackend() = default;
    // A session number > 0, or 0 with Error set. A logon with a warning gives its number and the warning in Error.
    // ConnectAs: 0 normal, 1 SYSDBA, 2 SYSOPER.
    virtual int LogOn(const QString &User, const QString &Password, const QString &Database, int ConnectAs,
                      FakeOciError &Error) = 0;
    virtual bool Execute(int Session, const QString &Sql, QList<FakeOciBind> &Binds, FakeOciResult &Result,
                         FakeOciError &Error) = 0;
    virtual bool Commit(int Session, FakeOciError &Error) = 0;
    virtual bool Rollback(int Session, FakeOciError &Error) = 0;
    virtual void LogOff(int Session) = 0;
};
