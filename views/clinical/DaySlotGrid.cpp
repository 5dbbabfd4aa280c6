/*
 * Builds the appointment book's day grid from an agenda's schedule and the day's appointments.
 * DayScheduleText picks the day's nine values and ScheduleValues splits them. Build turns each
 * chosen period's start, end and interval into slot rows through SlotLabels. It then places each
 * appointment of the period into the row with its time, or into a new row inserted in time order.
 * Finally each row's height is fitted to its tallest cell and the occupancy view hides rows. Row
 * 0, the header, is left as it is.
 */
#include "views/clinical/DaySlotGrid.h"

#include "core/Cp1252.h"
#include "core/DateRoutines.h"
#include "core/Text.h"

#include <algorithm>

namespace orvalis {

namespace {

// The `Efetivada` letters with a status picture, in the pictures' order.
constexpr std::string_view kStatuses = "XCMDT";

// By weekday, Sunday first. Saturday's code carries the accented capital A.
constexpr std::array<const char*, 7> kDayCodes = {"DOM",
                                                  "SEG",
                                                  "TER",
                                                  "QUA",
                                                  "QUI",
                                                  "SEX",
                                                  "S\xC1"
                                                  "B"};
// Lines of a cell: every CR LF, lone CR and lone LF ends one.
int LineCount(std::string_view text) {
    // Starts at one, so text without a break is one line: "a\r\nb\nc" gives 3.
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        ++lines;
        // The LF of a CR LF pair is skipped, so the pair ends only one line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return lines;
}

GridRow HeaderRow() {
    GridRow header;
    std::copy(DaySlotGrid::kHeaders.begin(), DaySlotGrid::kHeaders.end(), header.cells.begin());
    return header;
}

} // namespace

std::string DayScheduleText(const AgendaConfig& agenda, DateTime date) {
    std::string days = UpperCase1252(agenda.DiasTrabalho);
    // A blank list of work days means Monday to Friday.
    if (TrimText(days).empty()) days = "SEG,TER,QUA,QUI,SEX";
    // The weekday indexes kDayCodes and semana alike, both Sunday first.
    const auto weekday = static_cast<std::size_t>(DayOfWeek(date) - 1);
    // Codes are searched anywhere in the text, so any separator works: "SEG TER" counts the same
    // as "SEG,TER".
    if (days.find(kDayCodes[weekday]) == std::string::npos) return {};

    std::string schedule;
    const std::string_view trimmedOwn = TrimText(agenda.semana[weekday]);
    if (!trimmedOwn.empty() && UpperCase1252(trimmedOwn) != "TODOS") {
        schedule = agenda.semana[weekday];
    } else {
        for (const std::string* value : {&agenda.InicioManha, &agenda.FimManha, &agenda.InicioTarde,
                                         &agenda.FimTarde, &agenda.IntervaloManha, &agenda.IntervaloTarde,
                                         &agenda.InicioNoite, &agenda.FimNoite, &agenda.IntervaloNoite}) {
            // A '|' goes before every value but the first, giving nine fields even when some
            // values are empty.
            if (value != &agenda.InicioManha) schedule += '|';
            schedule += *value;
        }
    }
    // '/' counts as a separator too, so a weekday schedule written with slashes splits the same
    // way.
    std::replace(schedule.begin(), schedule.end(), '/', '|');
    return schedule;
}

DaySchedule ScheduleValues(std::string_view scheduleText) {
    DaySchedule values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::string(TrimText(FieldAt(scheduleText, static_cast<int>(i) + 1, "|")));
    return values;
}

std::vector<std::string> SlotLabels(std::string_view start, std::string_view end, std::string_view interval) {
    const std::int64_t from = TimeToSeconds(start);
    const std::int64_t to = TimeToSeconds(end);
    // The interval is in minutes. An interval read as zero or less gives no slots.
    const std::int64_t step = std::int64_t{IntOrZero(interval)} * 60;
    std::vector<std::string> labels;
    // Start 08:00, end 09:00 and interval 20 give 08:00, 08:20, 08:40 and 09:00, each label cut to
    // its first five characters.
    if (step <= 0 || to == 0) return labels;
    for (std::int64_t t = from; t <= to; t += step)
        labels.emplace_back(SubText(SecondsToTime(t), 1, 5));
    return labels;
}

int StatusImage(std::string_view efetivada, std::string_view nomePaciente) {
    if (efetivada.size() == 1) {
        // A single letter found in kStatuses gives its position there: 'M' gives 2.
        const std::size_t at = kStatuses.find(efetivada[0]);
        if (at != std::string_view::npos) return static_cast<int>(at);
    }
    // Otherwise a patient name starting with "XXXX" gets picture 5, and anything else gets none.
    return nomePaciente.substr(0, 4) == "XXXX" ? 5 : kNoImage;
}

std::string StatusLetter(int image) {
    // Picture 5 and kNoImage fall outside kStatuses and so give no letter.
    if (image < 0 || image >= static_cast<int>(kStatuses.size())) return "";
    return std::string(1, kStatuses[static_cast<std::size_t>(image)]);
}

DaySlotGrid::DaySlotGrid() : rows_{HeaderRow(), GridRow{}} {}

void DaySlotGrid::Build(int period, int occupancy, const DaySchedule& schedule,
                        const std::vector<Appointment>& appointments) {
    // Only the header is kept; every slot and appointment row is rebuilt.
    rows_.resize(1);
    // Indexes follow DaySchedule: bounds 0 and 1 with interval 4 for the morning, 2 and 3 with 5
    // for the afternoon, 6 and 7 with 8 for the night.
    if (period == 0 || period == 1) AppendSlots(schedule[0], schedule[1], schedule[4]);
    if (period == 0 || period == 2) AppendSlots(schedule[2], schedule[3], schedule[5]);
    if (period == 0 || period == 3) AppendSlots(schedule[6], schedule[7], schedule[8]);

    // A period shows the appointments whose time text lies within its bounds; the markers of untimed
    // appointments sort after every time, so they show only under "all".
    std::string_view low;
    std::string_view high;
    if (period >= 1 && period <= 3) {
        // Period 1 takes bounds 0 and 1, period 2 takes 2 and 3, and period 3 takes 6 and 7. Times
        // compare as text, so they order correctly only in the same hh:mm form.
        const std::size_t first = period == 3 ? 6 : static_cast<std::size_t>(period - 1) * 2;
        low = schedule[first];
        high = schedule[first + 1];
    }
    for (const Appointment& a : appointments)
        if (period == 0 || (a.Hora >= low && a.Hora <= high)) Place(a);

    for (std::size_t i = 1; i < rows_.size(); ++i) {
        int lines = 1;
        for (const std::string& cell : rows_[i].cells)
            lines = std::max(lines, LineCount(cell));
        rows_[i].lines = lines;
    }
    ApplyOccupancy(occupancy);
    // A grid left with no slot and no appointment still gets one empty row below the header.
    if (rows_.size() == 1) rows_.emplace_back();
}

void DaySlotGrid::ApplyOccupancy(int occupancy) {
    for (std::size_t i = rows_.size() - 1; i >= 1; --i) {
        GridRow& row = rows_[i];
        // Only the Paciente cell decides occupancy; a blank or all-space name counts as free.
        const bool occupied = !TrimText(row.cells[Paciente]).empty();
        row.hidden = (occupancy == 1 && !occupied) || (occupancy == 2 && occupied);
    }
}

void DaySlotGrid::AppendSlots(std::string_view start, std::string_view end, std::string_view interval) {
    for (std::string& label : SlotLabels(start, end, interval)) {
        GridRow& row = rows_.emplace_back();
        row.cells[Hora] = std::move(label);
    }
}

void DaySlotGrid::Place(const Appointment& a) {
    auto at = rows_.end();
    std::string label;
    // Each untimed appointment gets a new row just under the header, so a later one ends up above
    // an earlier one.
    if (a.Hora == "MM:MM" || a.Hora == "TT:TT") {
        at = rows_.insert(rows_.begin() + 1, GridRow{});
        label = a.Hora == "MM:MM" ? "MANHA" : "TARDE";
    } else {
        // The first slot whose label equals the time, case ignored, takes the appointment and
        // keeps its own label.
        at = std::find_if(rows_.begin() + 1, rows_.end(),
                          [&a](const GridRow& r) { return SameText1252(r.label(), a.Hora); });
        if (at != rows_.end()) {
            label = std::move(at->cells[Hora]);
        } else {
            // With no slot for the time, a new row goes before the first later label, or at the
            // end: 08:10 lands between slots 08:00 and 08:20.
            at = std::find_if(rows_.begin() + 1, rows_.end(),
                              [&a](const GridRow& r) { return r.label() > a.Hora; });
            at = rows_.insert(at, GridRow{});
            label = a.Hora;
        }
    }
    GridRow& row = *at;
    row.cells[Hora] = std::move(label);
    row.cells[Paciente] = a.NomePaciente;
    // A non-blank note goes on its own line, which LineCount counts into the row height.
    if (!TrimText(a.Observacao).empty()) row.cells[Paciente] += "\r\n" + a.Observacao;
    row.cells[Telefone] = a.Telefone;
    row.cells[Categoria] = a.NomeConvenio;
    row.cells[Tipo] = a.Tipo;
    // Only -1 shows 'S'; any other value, 1 included, shows 'N'.
    row.cells[Ficha].assign(1, a.TemFicha == -1 ? 'S' : 'N');
    row.cells[Atendente] = a.Atendente;
    row.cells[Confirmado] = a.PacienteConfirmado;
    // The status column shows only the picture, so its text is cleared.
    row.cells[Status].clear();
    row.image = StatusImage(a.Efetivada, a.NomePaciente);
    row.record = a.record;
}

} // namespace orvalis
