#pragma once

#include "DemoOfficeServer.h"
#include "OfficeDatabase.h"
#include "OfficeGenerator.h"
#include "RelayService.h"
#include "core/DateTime.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace orvalis::testing {

// The generated demo office served on a free loopback port inside the test process, with "today"
// pinned. The database is generated once per test program and removed at its end.
class GeneratedDemoOffice {
public:
    static constexpr const char* kToday = "04/03/2026"; // a Wednesday

    GeneratedDemoOffice()
        : database_(Path()), service_(database_, {.today = ParseDate(kToday)}),
          server_(service_, {.port = 0, .threads = 4}), thread_([this] { server_.run(); }) {
        for (int i = 0; i < 5000 && !server_.running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~GeneratedDemoOffice() {
        server_.stop();
        thread_.join();
    }
    GeneratedDemoOffice(const GeneratedDemoOffice&) = delete;
    GeneratedDemoOffice& operator=(const GeneratedDemoOffice&) = delete;

    std::string url() const { return server_.url(); }

private:
    struct Database {
        Database()
            : path((std::filesystem::temp_directory_path() /
                    ("orvalis-demo-office-" + std::to_string(::getpid()) + ".db"))
                       .string()) {
            std::filesystem::remove(path);
            demo::CreateOfficeDatabase(path, {.seed = 1, .today = ParseDate(kToday), .scale = 1});
        }
        ~Database() { std::filesystem::remove(path); }
        std::string path;
    };
    static const std::string& Path() {
        static const Database database;
        return database.path;
    }

    demo::OfficeDatabase database_;
    demo::RelayService service_;
    demo::DemoOfficeServer server_;
    std::thread thread_;
};

} // namespace orvalis::testing
