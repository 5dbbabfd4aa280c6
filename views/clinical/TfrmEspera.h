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

// The waiting list: the patients who arrived and wait, list by list, with their waiting time and age.
// It only reads; the lists come from two relay operations.
class TfrmEspera {
public:
    static constexpr const char* kCaption = "Lista de espera";
    static constexpr const char* kTodos = "<TODOS>";
    // The grid's columns, in order.
    static constexpr std::array<const char*, 8> kGridColumns = {
        "Hora", "TempoEspera", "HoraMarcada", "Medico", "Tipo", "IdadePaciente", "Paciente", "Convenio"};

    TfrmEspera(TdmArquivo& dm, Ui& ui, PatientWindowHost& pacientes);

    Table tbEspera{"tbEspera"};
    ComboBoxState cmMedico;
    ComboBoxState cmOrdem{{"Chegada", "Agendamento"}, 0};
    std::string statQuantidade = "Quantidade:";
    // The clock the waiting times and ages are read from.
    std::function<DateTime()> agora = [] { return Now(); };

    void FormCreate();
    void acAtualizarExecute();
    void acMostraPacienteExecute();
    void cmMedicoChange();
    void cmOrdemChange();
    void tbEsperaCalcFields(Table& table);
    // Works the waiting times and ages out again from the clock (the view does so once a minute).
    void AtualizarTempos();

private:
    void LerListas();
    void AplicarFiltro();
    // Calls a relay operation; nothing, after showing why, when the call itself fails.
    std::optional<ClasseResultado> Chamar(const std::function<ClasseResultado()>& call);

    TdmArquivo& dm_;
    Ui& ui_;
    PatientWindowHost& pacientes_;
};

} // namespace orvalis
