#pragma once

#include "core/Ui.h"
#include "data/Table.h"
#include "remote/LoginState.h"
#include "remote/Picture.h"
#include "remote/Records.h"
#include "remote/ServicosSoap.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvalis {

// The data module: the one relay client, the remote-command path every view reads through, the saved
// accounts table and the reference tables loaded at login.
class TdmArquivo {
public:
    // The fixed access password every relay call carries.
    static constexpr std::string_view kPWD = "9617";
    static constexpr std::string_view kOrigem = "Windows";

    TdmArquivo(Ui& ui, LoginState& login, std::unique_ptr<ServicosSoap> servicos);

    ServicosSoap& servicos() { return *servicos_; }
    Ui& ui() { return ui_; }
    const LoginState& login() const { return login_; }

    // The task expiry in seconds passed as TimeOut with every call.
    int taskExpiry() const { return taskExpiry_; }
    void setTaskExpiry(int seconds) { taskExpiry_ = seconds; }

    // Sends a remote command; a failure is shown as "Erro ao acessar servidor: " + its message and
    // gives nothing.
    std::optional<ClasseResultado> RunRemoteCommand(const std::string& TipoComando,
                                                    const std::string& Comando, const std::string& Parametro);
    // Runs a command (or decodes `existing` instead) and loads the answer into `target`, or into a new
    // table owned by this module when there is none. Returns the table, or nullptr after showing why.
    Table* LoadResultTable(const std::string& TipoComando, const std::string& Comando,
                           const std::string& Parametro, Table* target, bool RebuildFields, bool EmptyOnly,
                           std::optional<ClasseResultado> existing = std::nullopt);
    // Sends remote commands (TipoComando and Comando each) that do not depend on each other together;
    // the RunRemoteCommand calls that follow take their answers in their own order (see
    // ServicosSoap::Antecipar).
    [[nodiscard]] ServicosSoap::Antecipadas
    AnteciparComandos(const std::vector<std::pair<std::string, std::string>>& comandos);
    [[nodiscard]] ServicosSoap::Antecipadas Antecipar(std::vector<ServicosSoap::Chamada> chamadas);
    // The same call as RunRemoteCommand makes, for a batch with calls of other kinds.
    ServicosSoap::Chamada PrepararComando(const std::string& TipoComando, const std::string& Comando) const;
    std::optional<Picture> FetchImage(const std::string& fileName);
    // "JPG" in the upper-cased kind reads a JPEG, else "BMP" a Windows bitmap, else nothing.
    static std::optional<Picture> DecodeImage(std::string_view kind, std::string_view bytes);

    // Loads the reference tables after a login; false when one of them failed.
    bool CarregarTabelas(int tipoCliente);
    // True when the office's configuration has the attribute (letter case ignored) with the value
    // exactly "-1", the office's way of saying yes; false when it has another value or is missing.
    bool ConfiguracaoSim(std::string_view atributo) const;

    Table tbConta{"tbConta"};
    Table tbConfiguracao{"tbConfiguracao"};
    Table tbUsuario{"tbUsuario"};
    Table tbListaAgenda{"tbListaAgenda"};

private:
    void DefineContaFields();
    void DefineUsuarioFields();

    Ui& ui_;
    LoginState& login_;
    std::unique_ptr<ServicosSoap> servicos_;
    int taskExpiry_ = 20;
    std::vector<std::unique_ptr<Table>> resultTables_;
};

} // namespace orvalis
