#pragma once

#include "core/Ui.h"
#include "data/Table.h"
#include "remote/Arquivo.h"

#include <array>
#include <string>

namespace orvalis {

// The phone book window: searches the office's book, or a doctor's own, by the beginning of a
// contact's name and shows one contact's personal and business details. It only reads.
class TfrmTelefone {
public:
    static constexpr const char* kCaption = "frmTelefone";
    static constexpr std::array<const char*, 2> kLocaisPesquisa = {"Agenda geral", "Agenda local"};
    // The contact's code as the search names it.
    static constexpr const char* kCodigo = "C\xF3"
                                           "digo";
    // The columns of the match grid, in order; they come from the search's answer.
    static constexpr std::array<const char*, 4> kGridTelefoneColumns = {kCodigo, "Nome", "Fone", "Cidade"};

    TfrmTelefone(TdmArquivo& dm, Ui& ui);

    Table tbTelefone{"tbTelefone"};
    Table tbTelefoneAtual{"tbTelefoneAtual"};

    // Window state.
    std::string edPesquisaTelefone;
    bool edPesquisaTelefoneFocused = false;
    int cbLocalPesquisa = 0; // index into kLocaisPesquisa, -1 for none
    bool cbLocalPesquisaEnabled = false;
    bool panelPesquisaExpanded = true;
    bool panelTelefoneVisible = false;
    std::string PanelTelefoneCaption;

    void FormCreate();
    // The book chosen by cbLocalPesquisa: "Telefone" or "Telefone_" and the user name.
    std::string TabelaTelefone() const;
    void btnPesquisaTelefoneClick();
    void btnBuscarTelefoneClick();
    void MostrarContato(int codigo);
    void acNovaPesquisaExecute();

private:
    TdmArquivo& dm_;
    Ui& ui_;
    // The book the matches were read from: a contact's code means something in that book only, even
    // when the search place has been changed since.
    std::string tabelaPesquisada_;
    // A contact is read here first, so a failed read leaves the shown contact as it was.
    Table novoContato_;
};

} // namespace orvalis
