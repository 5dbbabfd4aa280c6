#pragma once

#include "core/DateTime.h"
#include "core/FieldValue.h"

#include <cstdint>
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
    // The log file is rewritten from the log in memory, which a new window or "Limpar log de envio"
    // starts empty: appends to `saida` (a copy of that log about to be written) the file's records of
    // reminders sent for appointments from `hoje` on that the log in memory lacks, so that no later
    // run sends them again. Records of past appointments are left behind, so the file stays small.
    void acrescentarPendentes(Table& saida, DateTime hoje) const;

private:
    struct Registro {
        std::string chave;
        std::optional<DateTime> data;
        std::vector<std::pair<std::string, FieldValue>> valores;
    };

    std::set<std::string> naMemoria_;
    std::set<std::string> chavesNoArquivo_;
    std::vector<Registro> soNoArquivo_; // in file order
};

} // namespace orvalis
