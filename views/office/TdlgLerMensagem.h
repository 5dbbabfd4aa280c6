#pragma once

#include "core/DateTime.h"
#include "core/FieldValue.h"

#include <string>
#include <string_view>

namespace orvalis {

// The reading dialog: one message with its sender's user name, group, station and time. Created for
// one use; the messages window fills it.
class TdlgLerMensagem {
public:
    static constexpr const char* kCaption = "Visualizando mensagem";

    enum class ModalResult { None, Fechar, Responder };

    std::string labelUsuario;
    std::string LabelGrupo;
    std::string LabelEstacao;
    std::string LabelDataHora;
    std::string MemoMensagem; // as stored: rich text or plain
    ModalResult Resultado = ModalResult::None;

    void btnFecharClick() { Resultado = ModalResult::Fechar; }
    // Closes asking for a reply to the sender.
    void btnResponderClick() { Resultado = ModalResult::Responder; }

    // "às 14:30 de Hoje", or the date as dd/mm/yyyy when it is not `hoje`; a message without a valid
    // date shows its time alone.
    static std::string TextoDataHora(std::string_view horaEnvio, const FieldValue& data, DateTime hoje);
};

} // namespace orvalis
