#pragma once

#include "core/DateTime.h"
#include "core/Ui.h"
#include "data/Table.h"
#include "remote/Arquivo.h"
#include "views/clinical/DaySlotGrid.h"
#include "views/clinical/PatientWindowHost.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace orvalis {

// The appointment book: one agenda's day as a grid of time slots with the appointments booked into
// them. It only reads.
class TfrmAgenda {
public:
    static constexpr const char* kCaption = "Agenda";
    static constexpr std::array<const char*, 4> kTabPeriodo = {"Todos", "Manh\xE3", "Tarde", "Noite"};
    static constexpr std::array<const char*, 3> kTabOcupado = {"Todos os hor\xE1rios", "Somente ccupados",
                                                               "Somente vagos"};

    TfrmAgenda(TdmArquivo& dm, Ui& ui, PatientWindowHost& host);

    // The window's copy of the agenda list, filtered to the chosen agenda.
    Table tbListaAgenda{"tbListaAgenda"};
    // The appointments of the shown day, ordered by Hora.
    Table tbAgenda{"tbAgenda"};

    // The current day; tests pin it.
    std::function<DateTime()> hoje = Today;

    // Window state.
    std::string statDia;
    DateTime cmData;
    std::vector<std::string> cmAgendaAtualItems;
    int cmAgendaAtualIndex = -1;
    int tabPeriodo = 0;
    int tabOcupado = 0;
    DaySlotGrid gridAgenda;
    // The selected grid row, from 1 (row 0 is the header).
    std::size_t gridAgendaRow = 1;
    // The nine values of the last day schedule.
    DaySchedule diaAgenda{};

    void FormCreate();
    // The user chose cmAgendaAtualIndex.
    void cmAgendaAtualChange();
    // The user set cmData.
    void cmDataChange();
    void cmEsquerdaClick();
    void cmDireitaClick();
    void cmVerHojeClick();
    void acAtualizarExecute();
    // The user chose tabPeriodo.
    void tabPeriodoChange();
    // The user chose tabOcupado.
    void tabOcupadoChange();
    void acMostraPacienteExecute();
    void acprocuraPacienteExecute();

    // The text of the day query for the chosen agenda and the shown date.
    std::string DayQuery() const;

private:
    bool Offered(const LoginState& login) const;
    void ChooseFirstAgenda();
    void SetDate(DateTime date);
    void Refresh(int period, bool reload);
    // Moves the selection to the first shown row when its row is gone or hidden.
    void KeepSelectionShown();
    TfrmPaciente* OpenPaciente();

    TdmArquivo& dm_;
    Ui& ui_;
    PatientWindowHost& host_;
    // The records of tbAgenda as the grid reads them, taken after each day query.
    std::vector<Appointment> appointments_;
};

} // namespace orvalis
