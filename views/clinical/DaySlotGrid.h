#pragma once

#include "core/DateTime.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

// The schedule of one agenda as its row of the agenda list keeps it, every value as text.
struct AgendaConfig {
    std::string DiasTrabalho;
    std::string InicioManha, FimManha, IntervaloManha;
    std::string InicioTarde, FimTarde, IntervaloTarde;
    std::string InicioNoite, FimNoite, IntervaloNoite;
    // Domingo, Segunda, Terca, Quarta, Quinta, Sexta, Sabado: a weekday's own schedule, or empty or
    // "TODOS" for the general one.
    std::array<std::string, 7> semana;
};

// The nine values of a day: start and end of the morning and of the afternoon, the morning and
// afternoon intervals, start, end and interval of the night.
using DaySchedule = std::array<std::string, 9>;

// The day's schedule as one text of nine values joined by "|"; empty on a day the agenda does not
// work.
std::string DayScheduleText(const AgendaConfig& agenda, DateTime date);
// The nine values of a schedule text, each trimmed; missing ones are empty.
DaySchedule ScheduleValues(std::string_view scheduleText);

// The time labels "hh:mm" of one period's slots, the end included; none without a positive interval
// or with an end of 00:00.
std::vector<std::string> SlotLabels(std::string_view start, std::string_view end, std::string_view interval);

// The status picture of an appointment, 0 to 5, or kNoImage.
constexpr int kNoImage = -1;
int StatusImage(std::string_view efetivada, std::string_view nomePaciente);
// The `Efetivada` letter a status picture stands for, for prints; "" for a blocked time and none.
std::string StatusLetter(int image);

// One appointment as the grid shows it.
struct Appointment {
    std::string Hora;
    std::string NomePaciente;
    std::string Observacao;
    std::string Telefone;
    std::string NomeConvenio;
    std::string Tipo;
    int TemFicha = 0;
    std::string Atendente;
    std::string PacienteConfirmado;
    std::string Efetivada;
    std::uint32_t record = 0; // physical row in the appointments table
};

// One grid row: nine cells (the last one holds only the status picture), its visibility, its height
// in lines and the appointment it shows.
struct GridRow {
    std::array<std::string, 9> cells{};
    int image = kNoImage;
    bool hidden = false;
    int lines = 1;
    // The physical row of the appointment's record in the appointments table; -1 for a free slot.
    std::int64_t record = -1;

    const std::string& label() const { return cells[0]; }
};

// The appointment book's day: one row per slot of the chosen period with the day's appointments
// placed into them. Row 0 is the header and never moves or hides.
class DaySlotGrid {
public:
    static constexpr std::array<const char*, 9> kHeaders = {
        "Hora", "Paciente", "Telefone", "Categoria", "Tipo", "F", "Atendente", "C", "E"};
    static constexpr std::array<int, 9> kColumnWidths = {64, 309, 100, 193, 64, 20, 70, 23, 17};
    enum Column { Hora, Paciente, Telefone, Categoria, Tipo, Ficha, Atendente, Confirmado, Status };

    // The header and one empty row.
    DaySlotGrid();

    // Rebuilds every row below the header: the slots of the period (0 all, 1 morning, 2 afternoon,
    // 3 night), the appointments of the period placed into them, heights fitted, the occupancy view
    // (0 all, 1 occupied, 2 free) applied. `appointments` come in ascending Hora order.
    void Build(int period, int occupancy, const DaySchedule& schedule,
               const std::vector<Appointment>& appointments);
    // Hides the rows the view excludes and shows the others.
    void ApplyOccupancy(int occupancy);

    const std::vector<GridRow>& rows() const { return rows_; }

private:
    void AppendSlots(std::string_view start, std::string_view end, std::string_view interval);
    void Place(const Appointment& a);

    std::vector<GridRow> rows_;
};

} // namespace orvalis
