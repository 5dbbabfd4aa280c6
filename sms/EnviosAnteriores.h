#pragma once

#include "core/DateTime.h"
#include "core/FieldValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvalis {

class Table;

// One reminder as the send log knows it: the appointment's code, date and time, and the number it
// went to. An appointment moved to another time, or a patient with a new number, is a new reminder.
std::string ChaveLembrete(std::int64_t codAgendamento, std::optional<DateTime> data, const std::string& hora,
                          const std::string& numero);

// The reminders already sent with success, as the send log in memory and the log file LogSMS.log hold
// them, so that no run texts a patient the same reminder twice: not a second press of the button, not
// the automatic run after a manual one, not a run in a window opened later.
class EnviosAnteriores {
public:
    // Reads both logs; a log file that is missing or cannot be read adds nothing.
    EnviosAnteriores(Table& tbEnvio, const std::string& caminhoLog);

    bool contem(const std::string& chave) const;
    // The run rewrites the log file with the log in memory alone: a reminder known only from the file
    // gets its record copied into the log, so the next run still finds it.
    void manterRegistro(const std::string& chave);

private:
    using Registro = std::vector<std::pair<std::string, FieldValue>>;

    Table& tbEnvio_;
    std::set<std::string> naMemoria_;
    std::map<std::string, Registro> soNoArquivo_;
};

} // namespace orvalis
