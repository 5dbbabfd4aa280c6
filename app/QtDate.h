#pragma once

#include "core/DateTime.h"

#include <QDate>

namespace orvalis {

// A day as a date box shows it, and back; the time of day is dropped.
inline QDate ToQDate(DateTime value) {
    const DateParts d = DecodeDate(value);
    return QDate(d.year, d.month, d.day);
}

inline DateTime FromQDate(const QDate& date) {
    return EncodeDate(date.year(), date.month(), date.day());
}

} // namespace orvalis
