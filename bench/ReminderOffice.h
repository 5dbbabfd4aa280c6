#pragma once

#include "support/FakeRelay.h"

#include <string>

namespace orvalis::bench {

// A relay in memory for reminder runs: the agenda DRAANA and `count` appointments of 05/03/2026 on it,
// each with a mobile number of its own.
inline testing::FakeRelay::Answer ReminderOffice(const testing::FakeRelay::Request& request, int count) {
    if (request.operation == "ConsumidorAgendaObterListaAgendasUsuario")
        return testing::FakeRelay::Answer{.tipoResultado = 0, .resultado = "Agendas\r\nDRAANA\r\n"};
    std::string text = "NomeAgenda,STRING,8|Data,DATE,0|Hora,STRING,5|NomePaciente,STRING,50|"
                       "Telefone,STRING,15|CodAgendamento,INTEGER,0";
    for (int i = 0; i < count; ++i)
        text += "\r\nDRAANA|05/03/2026|" + std::to_string(10 + i % 9) + ":" + std::to_string(10 + i % 50) +
                "|Paciente " + std::to_string(i) + " da Silva|9" + std::to_string(87000000 + i) + "|" +
                std::to_string(1000 + i);
    return testing::FakeRelay::Answer{.resultadoByteArray = text};
}

} // namespace orvalis::bench
