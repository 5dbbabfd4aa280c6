#pragma once

#include "SmallOffice.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvalis::testing {

// The demo office program on a free loopback port over a small office (today pinned), with its
// standard error kept in a file beside the office.
class OfficeProcess {
public:
    // `options` follow --db, --port 0 and --today; throws when the program does not say where it listens.
    explicit OfficeProcess(const std::vector<std::string>& options = {});
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // The line the program printed first.
    const std::string& firstLine() const { return line_; }
    int port() const { return port_; }
    std::string log() const;
    // A field of /proc/PID/status in kB (VmRSS, VmHWM), -1 when unknown.
    std::int64_t memory(const std::string& field) const;
    // SIGTERM, then the wait status.
    int stop();

    SmallOffice office;

private:
    std::string log_;
    std::string line_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace orvalis::testing
