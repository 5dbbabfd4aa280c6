#pragma once

#include "OfficeDatabase.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvalis::demo {

// One office installation as the relay knows it (table RelayOffice).
struct RelayOfficeRow {
    std::string NS;
    std::string NomeCliente;
    int TipoCliente = 1;
    int TipoTarvik = 1;
    std::string ListaUsuarios;
    bool AgenteAtivo = true;
    std::string MsgBloqueio;
    double AtrasoSegundos = 0;
};

// One row of USUARIO, by column name (letter case ignored); texts as stored.
class UserRow {
public:
    std::string text(std::string_view column) const;
    bool flag(std::string_view column) const; // stored 1, -1, "S", "True"...
    int number(std::string_view column) const;
    bool has(std::string_view column) const;

    std::map<std::string, std::string> values; // upper-cased column name -> text
};

// Bytes or result table text, as an operation answers.
struct AgentAnswer {
    std::string content;
    bool bytes = false; // raw bytes (a file): always travel in ResultadoByteArray
};

// The office agent: what each operation reads from or writes to the office database.
class OfficeAgent {
public:
    OfficeAgent(OfficeDatabase& database, std::size_t maxAnswerBytes);

    std::optional<RelayOfficeRow> office(std::string_view ns);
    std::vector<UserRow> users();
    std::optional<UserRow> user(std::string_view codigo); // letter case ignored
    // Whether `senha` is the password kept for the user whose code is stored as `codigo`.
    bool passwordMatches(std::string_view codigo, std::string_view senha);
    // The office's setting: its RelayOfficeConfig override, else the CONFIGURACAO row; "" when none.
    std::string configValue(std::string_view ns, std::string_view atributo);

    // "SQL", "TABELA" or "IMAGEM"; throws OfficeError for a refusal or failure.
    AgentAnswer runTask(std::string_view ns, std::string_view tipoComando, std::string_view comando,
                        Deadline deadline);
    std::string userDetail(std::string_view codigo, Deadline deadline);
    // Agenda names the office shows (TipoTarvik 1: all of LISTAAGENDA; else those in ListaUsuarios).
    std::vector<std::string> agendas(const RelayOfficeRow& office);
    std::string appointmentsForSms(const RelayOfficeRow& office, std::string_view nomesAgenda,
                                   std::string_view dtInicial, std::string_view dtFinal, Deadline deadline);
    // A doctor sees their own list unless the office lets doctors see every list.
    std::vector<std::string> waitingLists(std::string_view ns, const UserRow& user);
    // Today's waiting patients (table ListaEspera) of the given lists.
    std::string waitingPatients(const std::vector<std::string>& lists, std::string_view todayIso,
                                Deadline deadline);
    std::optional<std::string> patientPhoto(std::int64_t codPaciente);

    // The only writes. Throw OfficeError with a readable text.
    void sendMessage(std::string_view origem, std::string_view estacao, std::string_view destino,
                     std::string_view texto, std::string_view dataYmd, std::string_view hora);
    void deleteMessage(std::string_view destino, std::string_view dataDmy, std::string_view hora);

private:
    OfficeDatabase& database_;
    std::size_t maxAnswerBytes_;
};

} // namespace orvalis::demo
