#pragma once

#include "core/DateTime.h"
#include "core/Ui.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "views/clinical/ComboBoxState.h"
#include "views/clinical/PatientWindowHost.h"

#include <array>
#include <functional>
#include <string>

namespace orvalis {

// The visits registered for one day, narrowed by doctor and health plan, in a chosen order.
class TfrmVisita {
public:
    static constexpr const char* kCaption = "Atendimentos";
    static constexpr const char* kTodos = "<TODOS>";
    static constexpr const char* kQuantidade = "Quantidade";
    // The grid's columns, in order.
    static constexpr std::array<const char*, 8> kGridColumns = {
        "DataFormatada", "CodPaciente",  "Paciente.Nome", "convenio.nomeconvenio",
        "Medico",        "TipoConsulta", "DeveGuia",      "Atendente"};
    // The orders offered, each with the field it sorts by.
    static constexpr std::array<std::pair<const char*, const char*>, 6> kOrdens = {{
        {"Data", "DataConsulta"},
        {"Nome", "Paciente.Nome"},
        {"C\xF3"
         "digo",
         "CodPaciente"},
        {"Categoria", "convenio.nomeconvenio"},
        {"Tipo", "TipoConsulta"},
        {"Atendente", "Atendente"},
    }};

    TfrmVisita(TdmArquivo& dm, Ui& ui, PatientWindowHost& pacientes);

    Table tbVisita{"tbVisita"};
    Table tbConvenio{"tbConvenio"};
    ComboBoxState cmMedico;
    ComboBoxState cmConvenio;
    ComboBoxState cmOrdem;
    DateTime cmData;
    std::string statQuantidade = kQuantidade;
    bool compartilhaFicha = false;
    bool verEsperaTodos = false;
    // The clock "HOJE" and "ONTEM" read.
    std::function<DateTime()> agora = [] { return Now(); };

    void FormCreate();
    void acAtualizarExecute();
    void acEsquerdaExecute();
    void acDireitaExecute();
    void cmHojeClick();
    void cmOntemClick();
    // The date box changed: its day is loaded.
    void cmDataChange();
    void cmMedicoChange();
    void cmConvenioChange();
    void cmOrdemChange();
    void acFichaPacienteExecute();
    void tbVisitaCalcFields(Table& table);

private:
    // The query of the visits of the day in cmData.
    std::string ConsultaDoDia() const;
    void PreencherMedicos();
    void AplicarFiltros();
    void MudarData(DateTime day);

    TdmArquivo& dm_;
    Ui& ui_;
    PatientWindowHost& pacientes_;
};

} // namespace orvalis
