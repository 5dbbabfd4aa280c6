#pragma once

#include "core/Ui.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "remote/Picture.h"
#include "views/clinical/AttributeSheet.h"
#include "views/clinical/TextMeasure.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace orvalis {

// The patient window: finds patients by code or phonetic name and shows one patient's record, its
// visits, photo, observation and reminder. It only reads.
class TfrmPaciente {
public:
    static constexpr const char* kCaption = "Pacientes ";
    // The columns of gridVisita, in order (the fields are declared in another order).
    static constexpr std::array<const char*, 7> kGridVisitaColumns = {
        "DataFormatada", "HoraConsulta",          "TipoConsulta", "Deveguia",
        "Medico",        "Convenio.NomeConvenio", "Atendente"};

    enum class Visao { Nenhuma, Historico, Visita };
    // How the image viewer was closed.
    enum class ResultadoImagem { Anterior, Proxima, Fechar, Cancelar };
    using ImageViewer = std::function<ResultadoImagem(const Picture& picture, int place, int count)>;

    TfrmPaciente(TdmArquivo& dm, Ui& ui);
    ~TfrmPaciente();
    TfrmPaciente(const TfrmPaciente&) = delete;
    TfrmPaciente& operator=(const TfrmPaciente&) = delete;

    Table tbPaciente{"tbPaciente"};
    Table tbPacienteAtual{"tbPacienteAtual"};
    Table tbGuia{"tbGuia"};
    Table tbVisita{"tbVisita"};
    Table tbObservacao{"tbObservacao"};
    Table tbLembrete{"tbLembrete"};
    // The clinical history: raw rows, entries, and the attributes of the selected entry.
    Table tbHistorico{"tbHistorico"};
    Table tbCabecalho{"tbCabecalho"};
    Table tbAtributo{"tbAtributo"};
    Table tbTxtPaci{"tbTxtPaci"};
    AttributeSheet gridAtributo;

    // Shows a text in the modal viewer (caption, text); set by the window's widget.
    std::function<void(const std::string& caption, const std::string& text)> textoAnexoViewer;
    // Shows one attached picture modally (MostrarImagemAnexa); set by the window's widget.
    ImageViewer mostrarImagemAnexa;
    // Metrics for laying out table values where no window draws the sheet.
    static inline const FixedTextMeasure kMedidaPadrao{7, 13};
    // The sheet font's metrics, for laying out table values; set by the window's widget.
    const TextMeasure* medidaGradeAtributo = &kMedidaPadrao;

    // Window state.
    bool compartilhaFicha = false;
    bool historicoCarregado = false;
    bool visitaCarregada = false;
    bool toolbarVisaoVisible = false;
    bool panelPesquisaExpanded = true;
    bool panelPacienteVisible = false;
    Visao visao = Visao::Nenhuma; // the lower panel shown and the pressed toggle button
    bool cmHistoricoEnabled = true;
    bool acVerObservacaoEnabled = false;
    bool acVerLembreteEnabled = false;
    bool edPesquisaPacienteFocused = false;
    std::string edPesquisaPaciente;
    std::string PanelPacienteCaption;
    std::optional<Picture> FotoPaciente;

    void FormCreate();
    void btnPesquisarClick();
    void btnBuscarPacienteClick();
    void MostrarPaciente(int codPaciente);
    void MostrarTextoAnexo(const std::string& text);
    void acNovaPesquisaExecute();
    void acVerObservacaoExecute();
    void acVerLembreteExecute();
    void cmHistoricoClick();
    void cmVisitaClick();
    // A double click on a visit opens again the patient whose visits are listed.
    void gridVisitaDblClick();
    // The selected history entry changed: the attribute sheet shows its attributes.
    void dsCabecalhoDataChange();
    // Opens the attachment of the sheet's selected row.
    void gridAtributoDblClickCell();

    void tbPacienteCalcFields(Table& table);
    void tbPacienteAtualCalcFields(Table& table);
    void tbVisitaCalcFields(Table& table);

private:
    std::string RestricaoMedico() const;
    // Replaces the records of a declared table; nullptr after the data module has shown why.
    Table* Carregar(const std::string& sql, Table& target, bool rebuildFields);
    void MostrarFoto(int codPaciente);
    void MostrarTextoDoPaciente(const std::string& sqlStart, Table& target, const char* field);
    bool CarregarHistorico();
    void MostrarTextoDoAtributo(const std::string& atributo);
    void MostrarImagensDoAtributo(const std::string& arquivos);

    // Rebuilds the sheet whenever the selected entry changes, whoever moves it.
    class CabecalhoObserver : public TableObserver {
    public:
        explicit CabecalhoObserver(TfrmPaciente& form) : form_(form) {}
        void tableReset() override { form_.dsCabecalhoDataChange(); }
        void recordChanged(std::size_t) override {}
        void currentChanged() override { form_.dsCabecalhoDataChange(); }

    private:
        TfrmPaciente& form_;
    };

    TdmArquivo& dm_;
    Ui& ui_;
    // A record is read here first, so a failed read leaves the shown record as it was.
    Table novoPaciente_;
    Table novaGuia_;
    CabecalhoObserver cabecalhoObserver_{*this};
};

} // namespace orvalis
