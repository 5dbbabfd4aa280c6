#pragma once

#include "core/Cp1252.h"
#include "core/DateTime.h"
#include "core/FileIo.h"
#include "core/PendingWork.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "shell/TdlgOpcoes.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvalis::testing {

// A Ui whose "let pending messages run" can act as the user would between two rows of a run, and who
// presses Cancelar in the progress dialog once a request under way sets `cancelar`.
class RunUi : public ScriptedUi {
public:
    void processEvents() override {
        ScriptedUi::processEvents();
        if (onEvents) onEvents();
    }
    void await(PendingWork& work) override {
        while (!work.done()) {
            if (cancelar.exchange(false)) work.cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::function<void()> onEvents;
    std::atomic<bool> cancelar{false};
};

// Office AB1234 for the SMS window: a relay in memory answering the agenda list and the appointments
// (written for 05/03/2026, answered for the date asked), and a folder of its own for Orvalis.ini and
// LogSMS.log, removed at the end.
class SmsOffice {
public:
    static constexpr const char* kDia = "05/03/2026";
    static constexpr const char* kListaAgendas = "ConsumidorAgendaObterListaAgendasUsuario";
    static constexpr const char* kAgendamentos = "ConsumidorAgendaObterAgendamentosParaSMS";

    SmsOffice() : folder_(Folder()) {
        login.NS = "AB1234";
        login.Usuario = "RECEPCAO";
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        relay->handler = [this](const FakeRelay::Request& r) {
            if (r.operation == kListaAgendas) return agendas;
            if (r.operation == kAgendamentos)
                return Appointments(rows, FakeRelay::Between(r.body, "<DtInicial>", "</DtInicial>"));
            return FakeRelay::Answer{.transportFailure = true};
        };
        opcoes.FindItem("DDDPadrao")->value = "11";
    }
    ~SmsOffice() { std::filesystem::remove_all(folder_); }
    SmsOffice(const SmsOffice&) = delete;
    SmsOffice& operator=(const SmsOffice&) = delete;

    // One appointment of 05/03/2026.
    static std::string Row(const std::string& agenda, const std::string& hora, const std::string& nome,
                           const std::string& telefone, const std::string& telefone2, int codigo) {
        return agenda + "|" + kDia + "|" + hora + "|" + nome + "|" + telefone + "|" + telefone2 +
               "|CONSULTA|" + std::to_string(codigo) + "|" + std::to_string(codigo + 1000);
    }
    // The rows as appointments of `dia` (dd/mm/yyyy; empty keeps 05/03/2026).
    static FakeRelay::Answer Appointments(const std::vector<std::string>& lines,
                                          const std::string& dia = {}) {
        std::string text = "NomeAgenda,STRING,8|Data,DATE,0|Hora,STRING,5|NomePaciente,STRING,50|"
                           "Telefone,STRING,15|Telefone2,STRING,15|Tipo,STRING,15|CodAgendamento,INTEGER,0|"
                           "CodPaciente,INTEGER,0";
        const std::string data = std::string("|") + kDia + "|";
        for (std::string line : lines) {
            if (const auto at = line.find(data); at != std::string::npos && !dia.empty())
                line.replace(at, data.size(), "|" + dia + "|");
            text += "\r\n" + line;
        }
        return {.resultadoByteArray = Cp1252ToUtf8(text)};
    }
    // What the relay was asked for as NomeAgenda in its last appointments request.
    std::string agendasPedidas() const {
        for (auto r = relay->requests.rbegin(); r != relay->requests.rend(); ++r)
            if (r->operation == kAgendamentos)
                return FakeRelay::Between(r->body, "<NomeAgenda>", "</NomeAgenda>");
        return "<none>";
    }

    const std::string& folder() const { return folder_; }
    std::string logPath() const { return folder_ + "LogSMS.log"; }

    RunUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    Table tbConta;
    TdlgOpcoes opcoes{tbConta, ui, "/nonexistent/"};
    FakeRelay::Answer agendas{.tipoResultado = 0, .resultado = "Agendas\r\nDRJOAO\r\nDRAMARIA\r\nENFERM\r\n"};
    std::vector<std::string> rows;

private:
    static std::string Folder() {
        static int count = 0;
        const std::string folder =
            (std::filesystem::temp_directory_path() /
             ("orvalis-sms-office-" + std::to_string(::getpid()) + "-" + std::to_string(++count)))
                .string() +
            "/";
        std::filesystem::create_directories(folder);
        return folder;
    }

    std::string folder_;
};

} // namespace orvalis::testing
