#pragma once

#include "LoginThrottle.h"
#include "OfficeAgent.h"
#include "SoapMessages.h"
#include "TaskSlots.h"
#include "core/DateTime.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace orvalis::demo {

struct RelayServiceOptions {
    std::string ns = "http://orvalis.example/servicos/";
    DateTime today = Today();               // the date new messages carry
    std::size_t maxAnswerBytes = 64u << 20; // a larger answer is refused as a task failure
    std::size_t tasksPerLogin = 4;          // tasks of one office and user running at once
    // Where refused logins are told (a line of text); standard error by default.
    std::function<void(const std::string&)> log = nullptr;
};

// The HTTP answer to one request.
struct HttpAnswer {
    int status = 200;
    std::string body;
};

// The relay service and the office agent at once: takes a request envelope, checks the access, runs
// the operation on the office database and builds the answer envelope. Safe to call from many threads.
class RelayService {
public:
    RelayService(OfficeDatabase& database, RelayServiceOptions options);

    // `peer` is the client's address, for the log.
    HttpAnswer handle(std::string_view body, std::string_view peer = {});
    const std::string& ns() const { return options_.ns; }
    // Ends every wait of a slow office at once (the answers say the time ran out); for shutdown.
    void stop();

    static constexpr std::string_view kPWD = "9617";
    static constexpr int kDefaultTimeOut = 20; // seconds, for a TimeOut of 0 or less
    static constexpr int kMaxTimeOut = 300;

private:
    struct Access {
        RelayOfficeRow office;
        std::string usuario; // upper case
    };

    std::string login(const SoapCall& call, std::string_view peer);
    std::string task(const SoapCall& call);
    std::string userDetail(const SoapCall& call);
    std::string patientPhoto(const SoapCall& call);
    std::string sendMessage(const SoapCall& call);
    std::string deleteMessage(const SoapCall& call);
    std::string agendaList(const SoapCall& call);
    std::string smsAppointments(const SoapCall& call);
    std::string waitingListNames(const SoapCall& call);
    std::string waitingList(const SoapCall& call);

    // The office and user of a call after the checks every operation but the login makes; throws
    // OfficeError with the refusal.
    Access admit(const SoapCall& call);
    // Waits the office's delay within the TimeOut; the deadline left for the work, or OfficeError when
    // the delay is longer than the TimeOut (after waiting the TimeOut).
    Deadline wait(const RelayOfficeRow& office, int timeOut);
    // An admitted call with its deadline, holding one of its login's task places.
    struct Work {
        Access access;
        Deadline deadline;
        TaskSlots::Slot slot;
    };
    Work begin(const SoapCall& call, int timeOut);
    bool loggedIn(const std::string& ns, const std::string& usuario);

    OfficeAgent agent_;
    RelayServiceOptions options_;
    LoginThrottle throttle_;
    TaskSlots slots_;
    std::mutex sessionsMutex_;
    std::set<std::string> sessions_; // NS + "\n" + user, both upper case
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};

} // namespace orvalis::demo
