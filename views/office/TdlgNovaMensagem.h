#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

class Table;

// The writing dialog: an addressee chosen among the office's users and the text. Created for one use.
class TdlgNovaMensagem {
public:
    static constexpr const char* kCaption = "Enviar mensagem";

    // Fills cbDestinatario with the Codigo of every user of `usuarios`, sorted, the first selected.
    explicit TdlgNovaMensagem(const Table& usuarios);

    std::vector<std::string> cbDestinatario;
    int cbDestinatarioIndex = -1; // -1: no entry selected
    std::string MemoMensagem;

    // Selects the entry equal to the name in upper case; none when there is no such entry.
    void SelecionarDestinatario(std::string_view nome);
    // The chosen addressee, "" when none.
    std::string Destinatario() const;
    // OK sends: without an addressee, or with nothing written, there is nothing to send.
    bool btnOKEnabled() const;
};

} // namespace orvalis
