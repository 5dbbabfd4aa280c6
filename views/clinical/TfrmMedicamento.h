#pragma once

#include "data/Table.h"
#include "remote/Arquivo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvalis {

// The medication dictionary: the office's medications (a doctor's own list for a doctor), filtered by
// type, found by the start of their name, listed by generic or by commercial name, with the details and
// information texts of the current one. It loads once and then works on its own tables.
class TfrmMedicamento {
public:
    static constexpr const char* kCaption = "Medicamentos";
    static constexpr const char* kTodos = "<TODOS>";
    enum NomesTab { Padrao = 0, NomesComerciais = 1 };
    static constexpr std::array<const char*, 2> kTabNomes = {"Padr\xE3o", "Nomes comerciais"};

    // The information memos, indexed by the Tipo of their rows.
    struct MemoInfo {
        const char* name;
        const char* caption;
    };
    static constexpr std::array<MemoInfo, 5> kMemosInfo = {{
        {"MemoSubstanciasAtivas", "Subst\xE2ncias ativas:"},
        {"MemoEfeitosColaterais", "Efeitos colaterais:"},
        {"MemoIndicacao", "Indica\xE7\xE3o:"},
        {"MemoCIIM", "Contra indica\xE7\xF5"
                     "es/Intera\xE7\xF5"
                     "es medicamentosas:"},
        {"MemoApresentacao", "Apresenta\xE7\xE3o:"},
    }};

    explicit TfrmMedicamento(TdmArquivo& dm);
    ~TfrmMedicamento();
    TfrmMedicamento(const TfrmMedicamento&) = delete;
    TfrmMedicamento& operator=(const TfrmMedicamento&) = delete;

    Table tbMedicamentoPrincipal{"tbMedicamentoPrincipal"};
    Table tbMedicamento{"tbMedicamento"};
    Table tbInfoMedicamento{"tbInfoMedicamento"};

    // Window state.
    std::string edMedicamento;
    // The type chooser: sorted items, "<TODOS>" first, and the chosen one.
    std::vector<std::string> cbTipoMedicamentoItems;
    int cbTipoMedicamentoIndex = -1;
    int tabNomes = Padrao;
    // The texts of the information memos, in the order of kMemosInfo.
    std::array<std::string, kMemosInfo.size()> MemosInfo;

    // The chooser's text: the chosen item, "<TODOS>" before the list is filled.
    std::string cbTipoMedicamento() const;

    void FormCreate();
    void cbTipoMedicamentoChange();
    void edMedicamentoCurChange();
    void tabNomesChange();
    void dsMedicamentoDataChange();
    void tbMedicamentoCalcFields(Table& table);

    // The name of a usage route code; "" for a code that names none.
    static std::string TipoUsoStr(std::int64_t tipoUso);

private:
    void Carregar();
    void PreencherTipos();
    void AplicarFiltroTipo();
    void PreencherLista();

    // Shows the information texts whenever the current medication changes, whoever moves it.
    class MedicamentoObserver : public TableObserver {
    public:
        explicit MedicamentoObserver(TfrmMedicamento& form) : form_(form) {}
        void tableReset() override { form_.dsMedicamentoDataChange(); }
        void recordChanged(std::size_t) override {}
        void currentChanged() override { form_.dsMedicamentoDataChange(); }

    private:
        TfrmMedicamento& form_;
    };

    TdmArquivo& dm_;
    MedicamentoObserver medicamentoObserver_{*this};
};

} // namespace orvalis
