// Variant values as the run-time library treats them: Null, Empty and the
// general conversion to text.
#pragma once

#include "SysUtils.h"

#include <QVariant>

// A value that cannot be converted as asked.
class EVariantError : public Exception
{
public:
    using Exception::Exception;
};

// Empty is an unassigned value (an invalid QVariant); Null is a value that
// holds "no value" (a QVariant of std::nullptr_t).
QVariant Null();
bool VarIsNull(const QVariant &Value);
bool VarIsEmpty(const QVariant &Value);
// An array of values (a QVariantList).
bool VarIsArray(const QVariant &Value);

// The general value-to-text conversion: text unchanged, integers in decimal,
// floating-point numbers by FloatToStr, dates and times by the user's locale,
// Null and Empty as an empty text. Raises EVariantError for an array.
QString VarToStr(const QVariant &Value);
