#pragma once

#include "RunningSms.h"
#include "data/CsvTableFile.h"
#include "sms/TfrmSMS.h"
#include "support/SmsOffice.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace orvalis::testing {

// Reminder runs of office AB1234 against the demo gateway and shortener over real HTTPS, at 18:30 on
// 04/03/2026: ten appointments of 05/03/2026, one with only a landline and one with a number the
// gateway refuses. The eight others go to 11998765410 ... 11998765419 (not 13 nor 16).
class ReminderRunServer : public ::testing::Test, public SmsOffice {
protected:
    explicit ReminderRunServer(demo::SmsGatewayOptions gateway = {})
        : server(std::move(gateway)), encurtador(server.host()), confirmacao(server.linksHost()) {
        opcoes.FindItem("Chave")->value = "DEMO";
        opcoes.FindItem("EncurtaURL")->value = "S";
        opcoes.FindItem("TEXTOENVIO")->value =
            "Ola @PRIMEIRONOMEPACIENTE, lembrete em @DATA as @HORA. Confirme: @CONFIRMACAOSIMPLES";
        for (int i = 0; i < 10; ++i) {
            std::string telefone = "9876-54" + std::to_string(10 + i);
            if (i == 3) telefone = "3333-4444";      // a landline: never sent
            if (i == 6) telefone = "55119876543210"; // fourteen digits: the gateway refuses it
            rows.push_back(Row(i % 2 ? "DRAMARIA" : "DRJOAO", "14:" + std::to_string(10 + i),
                               "Paciente " + std::to_string(i) + " Silva", telefone, "", 500 + i));
        }
    }
    // A new window with the list of 05/03/2026 prepared.
    std::unique_ptr<TfrmSMS> Janela() {
        const HttpGetOptions http{.caFile = server.caFile()};
        HttpGetOptions httpEncurta = http;
        if (tempoEncurtador) httpEncurta.connectTimeout = httpEncurta.totalTimeout = *tempoEncurtador;
        auto frm = std::make_unique<TfrmSMS>(*dm, opcoes,
                                             SmsServidores{.gateway = server.host(),
                                                           .encurtador = encurtador,
                                                           .linkCurto = server.linksHost(),
                                                           .confirmacao = confirmacao,
                                                           .arquivoCA = server.caFile()},
                                             MakeCurlHttpGet(http), MakeCurlHttpGet(httpEncurta), folder());
        frm->agora = [] { return DateTime(EncodeDate(2026, 3, 4).days + EncodeTime(18, 30, 0).days); };
        frm->FormCreate();
        frm->acPreparaListaEnvioExecute();
        return frm;
    }
    static std::vector<std::string> Coluna(Table& t, const char* field) {
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(field).asString());
        return out;
    }
    static Table& LogLido(Table& t, const std::string& path) {
        LoadCsvTableFile(t, path);
        t.open();
        return t;
    }
    // The messages the gateway took for each of the eight mobile numbers.
    std::vector<std::size_t> Recebidas() {
        std::vector<std::size_t> out;
        for (int i = 0; i < 10; ++i)
            if (i != 3 && i != 6) out.push_back(server.gateway().received("1199876541" + std::to_string(i)));
        return out;
    }

    RunningSms server;
    std::string encurtador;                                   // host of the shortener the window asks
    std::string confirmacao;                                  // host in the confirmation links
    std::optional<std::chrono::milliseconds> tempoEncurtador; // the shortener client's time limit
};

} // namespace orvalis::testing
