#pragma once

#include "core/Ui.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "views/office/TdlgLerMensagem.h"
#include "views/office/TdlgNovaMensagem.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace orvalis {

// The messages window: the messages addressed to the logged-in user, read, answered, deleted, and new
// ones written to any user of the office. Sending and deleting go through the relay service.
class TfrmMensagem {
public:
    static constexpr const char* kCaption = "Mensagens";
    // The columns of gridMensagem, in order, with their widths in characters.
    struct Coluna {
        const char* field;
        int width;
    };
    static constexpr std::array<Coluna, 4> kGridMensagemColumns = {
        Coluna{"Data", 10}, Coluna{"HoraEnvio", 5}, Coluna{"Origem", 8}, Coluna{"Mensagem", 80}};

    TfrmMensagem(TdmArquivo& dm, Ui& ui);

    Table tbMensagem{"tbMensagem"};

    // Show the dialogs modally; set by the window's widget. The reading dialog answers true when it
    // closed through "Responder", the writing dialog true when it closed through "OK". Unset, a dialog
    // counts as closed.
    std::function<bool(TdlgLerMensagem&)> mostrarLerMensagem;
    std::function<bool(TdlgNovaMensagem&)> mostrarNovaMensagem;

    // Toolbar state.
    bool acExcluirEnabled = false;
    bool acResponderEnabled = false;
    bool acAbrirEnabled = true;

    // Loads the list.
    void FormCreate();
    void acAtualizarExecute();
    void acNovaExecute();
    void acExcluirExecute();
    void acResponderExecute();
    void acAbrirExecute();

    void tbMensagemCalcFields(Table& table);
    void dsMensagemDataChange();

private:
    bool Carregar();
    // The writing flow; without an addressee the first user is offered.
    void EscreverMensagem(const std::optional<std::string>& destinatario);
    std::string GrupoDoUsuario(const std::string& origem) const;

    TdmArquivo& dm_;
    Ui& ui_;
    // The list is read here first, so a failed read leaves the shown list as it was.
    Table novaLista_;
};

} // namespace orvalis
