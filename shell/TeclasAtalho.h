#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace orvalis {

// The keyboard map: a function key for each main window, and the keys every window answers.

struct TeclaJanela {
    const char* tecla; // as the key is written: "F2"
    const char* acao;  // the main window's action it runs
};

inline constexpr std::array<TeclaJanela, 9> kTeclasJanelas = {{
    {"F2", "acPaciente"},
    {"F3", "acAgenda"},
    {"F4", "acEspera"},
    {"F5", "acVisita"},
    {"F6", "acTelefone"},
    {"F7", "acMensagem"},
    {"F8", "acSMS"},
    {"F9", "acMedicamento"},
    {"F11", "acFinanceiro"},
}};

// "Teclas de atalho" (F1): key and what it does, Windows-1252; the windows' keys under their captions
// (from the main window's actions: name, caption), then the keys of every window.
std::vector<std::pair<std::string, std::string>>
TeclasDeAtalho(const std::vector<std::pair<std::string, std::string>>& acoes);

} // namespace orvalis
