// The component pack's data set: a query whose result is read through fields.
#pragma once

#include "Oracle.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// A column of an open data set, holding the value of the current record.
class TField
{
public:
    TField(QString FieldName, QVariant Value) : FFieldName(std::move(FieldName)), FValue(std::move(Value)) {}

    const QString &FieldName() const { return FFieldName; }
    const QVariant &Value() const { return FValue; }
    bool IsNull() const;
    // 0 for Null; a number rounded to the nearest integer (a half to the even
    // one); a text read as a decimal integer, else EConvertError.
    qint64 AsInteger() const;
    QString AsString() const;

private:
    QString FFieldName;
    QVariant FValue;
};

class TOracleDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TOracleDataSet(QObject *Owner = nullptr);
    ~TOracleDataSet() override;

    QStringList SQL;

    TOracleSession *Session() const { return FMainQuery->Session(); }
    // Binds the data set to Session; a change of session closes it first.
    void SetSession(TOracleSession *Session);

    // The Debug of the main query, through the query's getter; writing sets its own flag.
    bool Debug() const { return FMainQuery->Debug(); }
    void SetDebug(bool Value) { FMainQuery->SetDebug(Value); }

    bool Active() const { return FActive; }
    // Runs the query (nothing when open); an error leaves the data set closed.
    void Open();
    // Nothing when closed; the fields go away.
    void Close();
    // The records of the open result; the first one is the current record.
    int RecordCount() const { return FActive ? FMainQuery->RowCount() : 0; }

    // The field of that name (any case), nullptr when the open data set has none.
    TField *FindField(const QString &FieldName) const;

    // The internal query that runs the data set's statement, named "MainQuery".
    TOracleQuery *MainQuery() const { return FMainQuery.get(); }

private:
    std::unique_ptr<TOracleQuery> FMainQuery;
    std::vector<std::unique_ptr<TField>> FFields;
    bool FActive = false;
};
