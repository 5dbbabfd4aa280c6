#pragma once

#include "core/DateTime.h"

#include <string>

namespace orvalis::demo {

struct OfficeOptions {
    unsigned seed = 1;
    DateTime today; // appointments, visits and due dates are placed around this day
    int scale = 1;  // 1: a believable office; larger: proportionally more patients, visits, entries
    // The demo's time of day when it is made, in minutes: today's waiting-list arrivals come before it,
    // so the waiting times shown are real waits.
    int minuteOfDay = 12 * 60;
};

// Creates the demo office database at `path` (which must not exist yet) and fills it. Throws
// std::runtime_error with a readable message when the file cannot be created.
void CreateOfficeDatabase(const std::string& path, const OfficeOptions& options);

} // namespace orvalis::demo
