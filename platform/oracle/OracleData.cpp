// The component pack's data set and its fields.
#include "OracleData.h"

#include "Variants.h"

#include <cmath>

// Runs one statement through a private main query and turns the first row of its result into named
// fields. Open copies SQL into the query, executes it and builds one field per column; Close
// destroys the fields, so a pointer got from FindField must not be used after it. The typed
// readers of a field convert its stored QVariant on every call.
bool TField::IsNull() const
{
    return VarIsNull(FValue) || VarIsEmpty(FValue);
}

qint64 TField::AsInteger() const
{
    if (IsNull())
        return 0;
    switch (FValue.metaType().id()) {
    case QMetaType::Float:
    case QMetaType::Double: return qint64(std::nearbyint(FValue.toDouble()));
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = FValue.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FValue.toString()));
        return number;
    }
    default: return FValue.toLongLong();
    }
}

QString TField::AsString() const
{
    return VarToStr(FValue);
}

TOracleDataSet::TOracleDataSet(QObject *Owner) : QObject(Owner), FMainQuery(std::make_unique<TOracleQuery>())
{
    // The main query has no owner: debug displays name it by its own name.
    FMainQuery->SetName(QStringLiteral("MainQuery"));
}

TOracleDataSet::~TOracleDataSet() = default;

void TOracleDataSet::SetSession(TOracleSession *Session)
{
    // Setting the same session again must not throw away an open result.
    if (Session == FMainQuery->Session())
        return;
    Close();
    FMainQuery->SetSession(Session);
}

void TOracleDataSet::Open()
{
    if (FActive)
        return;
    FMainQuery->SQL = SQL;
    FMainQuery->Execute();
    for (int column = 0; column < FMainQuery->FieldCount(); ++column) {
        // A result without rows still gets its fields, each holding Null, so lookups by name keep
        // working.
        const QVariant value = FMainQuery->RowCount() > 0 ? FMainQuery->Field(0, column) : Null();
        FFields.push_back(std::make_unique<TField>(FMainQuery->FieldName(column), value));
    }
    // Set last: an exception from Execute leaves the data set closed.
    FActive = true;
}

void TOracleDataSet::Close()
{
    FFields.clear();
    FActive = false;
}

TField *TOracleDataSet::FindField(const QString &FieldName) const
{
    for (const auto &field : FFields)
        if (field->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}
