#pragma once

#include <filesystem>
#include <string>

namespace orvalis::testing {

// A small office database in a temporary folder, with the tables and declared types the generator
// writes, and known rows:
// - offices: CLINICA (kind 1, all agendas), RESTRITA (only agenda CLINICA1, and records not shared),
//   PARADA (agent not running), BLOQUEADA (blocked), LENTA (tasks take 3 s), ESPERA (kind 2);
// - users ANA (administrator, password "ana123"), DRJOAO (doctor, "joao"), DRMARIA (doctor, "maria"),
//   INATIVO (inactive);
// - agendas CLINICA1 and DRJOAO, two patients with appointments on 05/03/2024 (one block "XXXX"),
//   visits, messages, a waiting list on 05/03/2024, a picture, a photo, a phone book of ANA.
class SmallOffice {
public:
    SmallOffice();
    ~SmallOffice();
    SmallOffice(const SmallOffice&) = delete;
    SmallOffice& operator=(const SmallOffice&) = delete;

    const std::string& path() const { return path_; }
    // Runs SQL on the file directly (test set-up and checks); the first value of the first row.
    std::string scalar(const std::string& sql) const;
    void exec(const std::string& sql) const;

    // A JPEG's first bytes; enough for the client to tell the kind.
    static std::string photoBytes();

private:
    std::filesystem::path folder_;
    std::string path_;
};

// Today in the small office.
inline constexpr const char* kSmallOfficeToday = "05/03/2024";

} // namespace orvalis::testing
