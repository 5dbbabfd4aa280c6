#pragma once

#include <chrono>

struct sqlite3;

namespace orvalis::demo {

using Deadline = std::chrono::steady_clock::time_point;

// The time a task has: SQLite's progress handler looks at it between steps, the functions below inside
// their own loops.
struct TaskClock {
    Deadline deadline = Deadline::max();
    bool timedOut = false;

    // True once the deadline has passed (and remembered in timedOut).
    bool expired();
};

// Replaces on `db` the SQL functions whose work can grow with the product of their arguments' lengths:
// like() (the LIKE operator), instr(), replace() and trim(), ltrim(), rtrim() with a set of
// characters. Each gives the built-in function's results, and stops with an error when `clock` runs out,
// so one call cannot outlast the task's TimeOut. `clock` must outlive the connection.
void RegisterBoundedFunctions(sqlite3* db, TaskClock& clock);

} // namespace orvalis::demo
