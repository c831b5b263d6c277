// Variant values: Null, Empty and the general conversion to text.
#include "Variants.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace {

// The user's long time format without a time-zone part, so that a time reads
// the same as the system's clock shows it.
QString TimeText(const QTime &Time)
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(Time, format.trimmed());
}

}

QVariant Null()
{
    return QVariant::fromValue(nullptr);
}

bool VarIsNull(const QVariant &Value)
{
    return Value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool VarIsEmpty(const QVariant &Value)
{
    return !Value.isValid();
}

bool VarIsArray(const QVariant &Value)
{
    return Value.metaType() == QMetaType::fromType<QVariantList>();
}

QString VarToStr(const QVariant &Value)
{
    if (VarIsNull(Value) || VarIsEmpty(Value))
        return QString();
    switch (Value.metaType().id()) {
    case QMetaType::QString: return Value.toString();
    case QMetaType::Bool: return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return QString::number(Value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return QString::number(Value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: return FloatToStr(static_cast<long double>(Value.toDouble()));
    case QMetaType::QDate: return QLocale().toString(Value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime: return TimeText(Value.toTime());
    case QMetaType::QDateTime: {
        // As the run-time library writes a date and time: the time only when it is not midnight.
        const QDateTime dt = Value.toDateTime();
        QString text = QLocale().toString(dt.date(), QLocale::ShortFormat);
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + TimeText(dt.time());
        return text;
    }
    default: break;
    }
    if (VarIsArray(Value))
        throw EVariantError(QStringLiteral("Could not convert an array value to text"));
    if (Value.canConvert<QString>())
        return Value.toString();
    throw EVariantError(
        QStringLiteral("Could not convert a value of type %1 to text").arg(QString::fromLatin1(Value.typeName())));
}
