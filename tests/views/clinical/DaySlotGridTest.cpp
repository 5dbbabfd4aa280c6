// The day slot grid on plain rows: schedules of a date, slot rows per period, appointments placed into
// them, the row contents and pictures, and the occupancy views.
#include "views/clinical/DaySlotGrid.h"

#include "core/Cp1252.h"
#include "data/Table.h"
#include "views/clinical/AgendaTables.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

// A week of March 2026: Monday the 2nd to Sunday the 8th.
constexpr const char* kSegunda = "02/03/2026";
constexpr const char* kQuinta = "05/03/2026";
constexpr const char* kSabado = "07/03/2026";
constexpr const char* kDomingo = "08/03/2026";
// Saturday's working-day abbreviation with its accented letter as one byte. The literal is split
// so the hex escape does not absorb the letter after it.
const std::string kSab = "S\xC1"
                         "B";

// Mornings 08:00-10:00 and afternoons 14:00-15:00, every 30 minutes, Monday to Friday.
AgendaConfig Geral() {
    AgendaConfig a;
    // Working days are a comma-separated list of day abbreviations; intervals are minutes given as
    // text.
    a.DiasTrabalho = "SEG,TER,QUA,QUI,SEX";
    a.InicioManha = "08:00";
    a.FimManha = "10:00";
    a.IntervaloManha = "30";
    a.InicioTarde = "14:00";
    a.FimTarde = "15:00";
    a.IntervaloTarde = "30";
    return a;
}

// Copies the general agenda and lets one lambda change it, so each case states only what differs
// from `Geral`.
template <typename Change> AgendaConfig With(Change change) {
    AgendaConfig a = Geral();
    change(a);
    return a;
}

// One appointment for the day table. `hora` may also be MM:MM or TT:TT for an untimed morning or
// afternoon row, shown as MANHA or TARDE; `efetivada` is the status letter that picks the row
// picture.
struct Marcacao {
    std::string hora;
    std::string nome;
    std::string efetivada = "";
    std::string observacao = "";
};

// The appointments through a day table as the appointment book declares it, so they come in its
// Hora order.
std::vector<Appointment> Appointments(const std::vector<Marcacao>& marcacoes, Table& table) {
    // Fields must be declared before the first append so that `fieldByName` finds them.
    DeclareAgendaFields(table);
    for (const Marcacao& m : marcacoes) {
        table.append();
        table.fieldByName("Hora").setAsString(m.hora);
        table.fieldByName("NomePaciente").setAsString(m.nome);
        table.fieldByName("Efetivada").setAsString(m.efetivada);
        table.fieldByName("Observacao").setAsString(m.observacao);
        table.post();
    }
    return ReadAppointments(table);
}

// A row as "label", "label name" for a row with a patient (first line), "@n" for its picture, and a
// leading "~" when it is hidden.
std::vector<std::string> Shown(const DaySlotGrid& grid) {
    std::vector<std::string> out;
    const auto& rows = grid.rows();
    // Row 0 is the Hora header and is skipped. A grid holding only the header and one blank row
    // therefore yields {""}, the expected text for a day with nothing to show.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const GridRow& r = rows[i];
        std::string text = (r.hidden ? "~" : "") + r.label();
        const std::string& patient = r.cells[DaySlotGrid::Paciente];
        // The patient cell holds the name, then each observation line after CR LF; only the name
        // is kept, so "Joana\r\nTrazer exames..." gives "Joana". A name made of blanks is still
        // appended, which is how "09:30    " appears in the free view.
        if (!patient.empty()) text += " " + patient.substr(0, patient.find('\r'));
        if (r.image != kNoImage) text += " @" + std::to_string(r.image);
        out.push_back(text);
    }
    return out;
}

// One build. Period 0 is the whole day, 1 the morning, 2 the afternoon, 3 the night. Occupancy 0
// shows every row, 1 hides rows without a patient, and 2 hides rows with a non-blank one. `rows`
// is the expected `Shown` output.
struct GridCase {
    const char* name;
    AgendaConfig agenda;
    const char* date;
    int period;
    int occupancy;
    std::vector<Marcacao> marcacoes;
    std::vector<std::string> rows;
};

// Geral's slots on a working day: 08:00 to 10:00 every 30 minutes gives five labels, end included,
// and 14:00 to 15:00 gives three.
const std::vector<std::string> kSlots = {"08:00", "08:30", "09:00", "09:30",
                                         "10:00", "14:00", "14:30", "15:00"};

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Status letters map to pictures as the last case expects: X 0, C 1, M 2, D 3, T 4. A lower-case x
// gives 5 only for the XXXX bloqueio name, and a status letter's picture wins over that name.
std::vector<GridCase> GridCases() {
    // Geral's afternoon alone. This is what remains when the morning end is empty or 00:00, or the
    // morning interval is 0, empty or not a number.
    const std::vector<std::string> tarde = {"14:00", "14:30", "15:00"};
    // Between slots an appointment gets a new row in time order; before the first or after the
    // last slot it goes to that end. Two at one time share one row showing the later one. Untimed
    // rows go on top, TARDE above MANHA, each group in reverse of the order read.
    return {
        {"working day, all periods", Geral(), kSegunda, 0, 0, {}, kSlots},
        {"empty working days mean Monday to Friday",
         With([](AgendaConfig& a) { a.DiasTrabalho = "  "; }),
         kQuinta,
         0,
         0,
         {},
         kSlots},
        {"empty working days: no Saturday",
         With([](AgendaConfig& a) { a.DiasTrabalho = ""; }),
         kSabado,
         0,
         0,
         {},
         {""}},
        {"empty working days: no Sunday",
         With([](AgendaConfig& a) { a.DiasTrabalho = ""; }),
         kDomingo,
         0,
         0,
         {},
         {""}},
        {"Saturday without the accent is no working day",
         With([](AgendaConfig& a) { a.DiasTrabalho = "SEG,TER,QUA,QUI,SEX,SAB"; }),
         kSabado,
         0,
         0,
         {},
         {""}},
        {"lower-case working days are upper-cased, the accented letter too",
         With([](AgendaConfig& a) {
             // Upper-casing turns this entry into `kSab`, so Saturday counts as a working day and
             // gets the general slots.
             a.DiasTrabalho = "seg,s\xE1"
                              "b";
         }),
         kSabado,
         0,
         0,
         {},
         kSlots},
        {"Saturday's own schedule replaces the general one",
         With([](AgendaConfig& a) {
             a.DiasTrabalho = "SEG,TER,QUA,QUI,SEX," + kSab;
             // A weekday's own text uses slashes for bars. Its nine fields set the morning to
             // 08:00 to 12:00 every 30 minutes and leave the afternoon and night empty, giving
             // nine labels.
             a.semana[6] = "08:00/12:00///30////";
         }),
         kSabado,
         0,
         0,
         {},
         {"08:00", "08:30", "09:00", "09:30", "10:00", "10:30", "11:00", "11:30", "12:00"}},
        {"a weekday's own schedule with a night, separated by bars",
         With([](AgendaConfig& a) { a.semana[4] = "07:30|08:00|13:00|13:20|30|20|18:00|19:00|30"; }),
         kQuinta,
         0,
         0,
         {},
         {"07:30", "08:00", "13:00", "13:20", "18:00", "18:30", "19:00"}},
        {"TODOS in lower case with blanks keeps the general schedule",
         With([](AgendaConfig& a) { a.semana[1] = "  todos "; }),
         kSegunda,
         0,
         0,
         {},
         kSlots},
        {"another weekday's own schedule does not apply",
         With([](AgendaConfig& a) { a.semana[2] = "08:00/08:00///30////"; }),
         kSegunda,
         0,
         0,
         {},
         kSlots},
        {"morning end empty", With([](AgendaConfig& a) { a.FimManha = ""; }), kSegunda, 0, 0, {}, tarde},
        {"morning end 00:00", With([](AgendaConfig& a) { a.FimManha = "00:00"; }), kSegunda, 0, 0, {}, tarde},
        {"morning interval 0",
         With([](AgendaConfig& a) { a.IntervaloManha = "0"; }),
         kSegunda,
         0,
         0,
         {},
         tarde},
        {"morning interval empty",
         With([](AgendaConfig& a) { a.IntervaloManha = ""; }),
         kSegunda,
         0,
         0,
         {},
         tarde},
        {"morning interval not a number",
         With([](AgendaConfig& a) { a.IntervaloManha = "30min"; }),
         kSegunda,
         0,
         0,
         {},
         tarde},
        {"overlapping periods repeat their labels in configured order",
         With([](AgendaConfig& a) {
             // The afternoon 08:30 to 09:00 adds a second 08:30 and 09:00 after the morning rows.
             // The 08:30 appointment lands in the first 08:30 row, the morning one.
             a.InicioTarde = "08:30";
             a.FimTarde = "09:00";
         }),
         kSegunda,
         0,
         0,
         {{"08:30", "Ana"}},
         {"08:00", "08:30 Ana", "09:00", "09:30", "10:00", "08:30", "09:00"}},
        {"between, before and after the slots",
         Geral(),
         kSegunda,
         0,
         0,
         {{"08:10", "Bia"}, {"07:00", "Caio"}, {"19:00", "Davi"}},
         {"07:00 Caio", "08:00", "08:10 Bia", "08:30", "09:00", "09:30", "10:00", "14:00", "14:30", "15:00",
          "19:00 Davi"}},
        {"two at the same time: the one visited last shows",
         Geral(),
         kSegunda,
         0,
         0,
         {{"09:00", "Primeira"}, {"09:00", "Segunda"}},
         {"08:00", "08:30", "09:00 Segunda", "09:30", "10:00", "14:00", "14:30", "15:00"}},
        {"two at the same time between slots share one new row",
         Geral(),
         kSegunda,
         0,
         0,
         {{"08:15", "Primeira"}, {"08:15", "Segunda"}},
         {"08:00", "08:15 Segunda", "08:30", "09:00", "09:30", "10:00", "14:00", "14:30", "15:00"}},
        {"untimed rows stand on top, afternoon above morning, each in reverse",
         Geral(),
         kSegunda,
         0,
         0,
         {{"MM:MM", "M1"}, {"TT:TT", "T1"}, {"MM:MM", "M2"}, {"TT:TT", "T2"}, {"09:00", "Nove"}},
         Plus({"TARDE T2", "TARDE T1", "MANHA M2", "MANHA M1"},
              {"08:00", "08:30", "09:00 Nove", "09:30", "10:00", "14:00", "14:30", "15:00"})},
        {"morning view: its bounds included, untimed and afternoon left out",
         Geral(),
         kSegunda,
         1,
         0,
         {{"08:00", "Cedo"}, {"10:00", "Fim"}, {"MM:MM", "Manha"}, {"14:00", "Tarde"}, {"07:59", "Antes"}},
         {"08:00 Cedo", "08:30", "09:00", "09:30", "10:00 Fim"}},
        {"afternoon view",
         Geral(),
         kSegunda,
         2,
         0,
         {{"08:00", "Cedo"}, {"14:10", "Entre"}, {"TT:TT", "Tarde"}},
         {"14:00", "14:10 Entre", "14:30", "15:00"}},
        {"night view without a night", Geral(), kSegunda, 3, 0, {{"09:00", "Ana"}}, {""}},
        {"no working day, all periods: only the appointments",
         Geral(),
         kDomingo,
         0,
         0,
         {{"09:00", "Ana"}, {"MM:MM", "Bia"}},
         {"MANHA Bia", "09:00 Ana"}},
        {"no working day, morning view: nothing but the empty row",
         Geral(),
         kDomingo,
         1,
         0,
         {{"09:00", "Ana"}, {"MM:MM", "Bia"}},
         {""}},
        {"occupied view on a day without appointments hides every slot",
         Geral(),
         kSegunda,
         0,
         1,
         {},
         {"~08:00", "~08:30", "~09:00", "~09:30", "~10:00", "~14:00", "~14:30", "~15:00"}},
        {"occupied view: untimed rows count as occupied",
         Geral(),
         kSegunda,
         1,
         1,
         {{"09:00", "Ana"}},
         {"~08:00", "~08:30", "09:00 Ana", "~09:30", "~10:00"}},
        {"free view",
         Geral(),
         kSegunda,
         0,
         2,
         {{"09:00", "Ana"}, {"TT:TT", "Bia"}, {"09:30", "   "}},
         {"~TARDE Bia", "08:00", "08:30", "~09:00 Ana", "09:30    ", "10:00", "14:00", "14:30", "15:00"}},
        {"status pictures",
         Geral(),
         kSegunda,
         1,
         0,
         {{"08:00", "Efetivada", "X"},
          {"08:30", "Cancelada", "C"},
          {"09:00", "Marcada", "M"},
          {"09:30", "D", "D"},
          {"10:00", "T", "T"},
          {"08:15", "XXXX bloqueio", "x"},
          {"08:45", "Outro", "x"},
          {"09:15", "XXXX bloqueio", "C"},
          {"09:45", "XXX", ""}},
         {"08:00 Efetivada @0", "08:15 XXXX bloqueio @5", "08:30 Cancelada @1", "08:45 Outro",
          "09:00 Marcada @2", "09:15 XXXX bloqueio @1", "09:30 D @3", "09:45 XXX", "10:00 T @4"}},
    };
}

// A period view keeps appointments within its bounds, both ends included, and drops untimed ones.
// On a day that is no working day, the whole-day view shows only the appointments and a period
// view shows nothing.
TEST(DaySlotGrid, BuildsTheRowsOfEachConfigurationDayPeriodAndView) {
    for (const GridCase& c : GridCases()) {
        SCOPED_TRACE(c.name);
        // The table is made inside the loop so each case starts with no appointments.
        Table day;
        const auto appointments = Appointments(c.marcacoes, day);
        DaySlotGrid grid;
        // The date's schedule text passes through `ScheduleValues` before `Build` lays out the
        // slots and places the appointments.
        grid.Build(c.period, c.occupancy, ScheduleValues(DayScheduleText(c.agenda, ParseDate(c.date))),
                   appointments);
        EXPECT_EQ(Shown(grid), c.rows);
        ASSERT_FALSE(grid.rows().empty());
        EXPECT_EQ(grid.rows()[0].cells[0], "Hora"); // the header stays
        EXPECT_FALSE(grid.rows()[0].hidden);
    }
}

TEST(DaySlotGrid, DayScheduleTextJoinsTheGeneralValuesOrTakesTheWeekdaysOwn) {
    AgendaConfig a = Geral();
    a.InicioNoite = "18:00";
    a.FimNoite = " 20:00 ";
    a.IntervaloNoite = "60";
    // General values are joined with bars, blanks kept, in this order: morning start and end,
    // afternoon start and end, morning and afternoon interval, then night start, end and interval.
    EXPECT_EQ(DayScheduleText(a, ParseDate(kSegunda)), "08:00|10:00|14:00|15:00|30|30|18:00| 20:00 |60");
    a.semana[1] = " 07:00/09:00/ ";
    // A weekday's own text replaces the whole general text, with slashes turned into bars and
    // blanks kept. Saturday, which is no working day in Geral, gives an empty text.
    EXPECT_EQ(DayScheduleText(a, ParseDate(kSegunda)), " 07:00|09:00| ");
    EXPECT_EQ(DayScheduleText(a, ParseDate(kSabado)), "");

    // Each value is trimmed, and fields missing from a short text come back as empty strings.
    const DaySchedule values = ScheduleValues(" 07:00|09:00| ");
    EXPECT_EQ(values[0], "07:00");
    EXPECT_EQ(values[1], "09:00");
    for (std::size_t i = 2; i < values.size(); ++i)
        EXPECT_EQ(values[i], "") << i;
}

TEST(DaySlotGrid, SlotLabelsIncludeTheEndAndStopPastIt) {
    EXPECT_EQ(SlotLabels("08:00", "12:00", "30"),
              (std::vector<std::string>{"08:00", "08:30", "09:00", "09:30", "10:00", "10:30", "11:00",
                                        "11:30", "12:00"}));
    // From 08:00 every 40 minutes the next label would be 09:20, past 09:10, so the list stops at
    // 08:40.
    EXPECT_EQ(SlotLabels("08:00", "09:10", "40"), (std::vector<std::string>{"08:00", "08:40"}));
    // An empty start counts from 00:00.
    EXPECT_EQ(SlotLabels("", "00:30", "15"), (std::vector<std::string>{"00:00", "00:15", "00:30"}));
    // A start after the end, or a negative interval, yields no labels.
    EXPECT_TRUE(SlotLabels("10:00", "09:00", "30").empty());
    EXPECT_TRUE(SlotLabels("08:00", "09:00", "-30").empty());
}

TEST(DaySlotGrid, ARowShowsEveryCellOfItsAppointmentAndLinksToItsRecord) {
    Table day;
    DeclareAgendaFields(day);
    // Adds one appointment and returns its record position, to compare with the record each grid
    // row links to.
    const auto add = [&day](const char* hora, const char* nome, int temFicha, const char* obs) {
        day.append();
        day.fieldByName("Hora").setAsString(hora);
        day.fieldByName("NomePaciente").setAsString(nome);
        day.fieldByName("Observacao").setAsString(obs);
        day.fieldByName("Telefone").setAsString("(11) 3251-4400");
        day.fieldByName("Convenio.NomeConvenio").setAsString("Unimed");
        day.fieldByName("Tipo").setAsString("RETORNO");
        day.fieldByName("TemFicha").setAsInteger(temFicha);
        day.fieldByName("Atendente").setAsString("RECEPCAO");
        day.fieldByName("PacienteConfirmado").setAsString("S");
        day.fieldByName("Efetivada").setAsString("M");
        day.post();
        return day.currentRow();
    };
    // These are added out of Hora order. The rows follow the times, so Joana at 09:00 ends in row
    // 3, after 08:00 and 08:30.
    const auto joana = add("09:00", "Joana", -1, "Trazer exames\r\nem jejum");
    const auto semFicha = add("08:30", "Pedro", 0, "  ");
    const auto sobrescrita = add("08:00", "Primeira", -1, "nota");
    const auto ultima = add("08:00", "Segunda", 1, "");

    DaySlotGrid grid;
    grid.Build(1, 0, ScheduleValues(DayScheduleText(Geral(), ParseDate(kSegunda))), ReadAppointments(day));
    const auto& rows = grid.rows();
    // The header plus the five morning slots, since `Build` gets period 1.
    ASSERT_EQ(rows.size(), 6u);
    // Ficha shows S for TemFicha -1, while 0 and 1 below both show N. The patient cell keeps the
    // observation's own CR LF after the name.
    EXPECT_EQ(rows[3].cells,
              (std::array<std::string, 9>{"09:00", "Joana\r\nTrazer exames\r\nem jejum", "(11) 3251-4400",
                                          "Unimed", "RETORNO", "S", "RECEPCAO", "S", ""}));
    // One line for the name and one for each observation line.
    EXPECT_EQ(rows[3].lines, 3);
    EXPECT_EQ(rows[3].image, 2);
    EXPECT_EQ(rows[3].record, joana);
    EXPECT_EQ(rows[2].cells[DaySlotGrid::Paciente], "Pedro"); // a blank observation adds no line
    EXPECT_EQ(rows[2].cells[DaySlotGrid::Ficha], "N");
    EXPECT_EQ(rows[2].lines, 1);
    EXPECT_EQ(rows[2].record, semFicha);
    // The overwritten row shows and links to the second appointment only.
    EXPECT_EQ(rows[1].cells[DaySlotGrid::Paciente], "Segunda");
    EXPECT_EQ(rows[1].cells[DaySlotGrid::Ficha], "N");
    EXPECT_EQ(rows[1].lines, 1);
    EXPECT_EQ(rows[1].record, ultima);
    EXPECT_NE(rows[1].record, sobrescrita);
    // The 09:30 slot has no appointment and links to record -1.
    EXPECT_EQ(rows[4].record, -1);
}

TEST(DaySlotGrid, ABuildStartsFromTheHeaderAndAViewOnlyHidesAndShows) {
    Table day;
    const auto appointments = Appointments({{"09:00", "Ana"}, {"MM:MM", "Bia"}, {"14:10", "Caio"}}, day);
    const DaySchedule schedule = ScheduleValues(DayScheduleText(Geral(), ParseDate(kSegunda)));
    DaySlotGrid grid;
    EXPECT_EQ(Shown(grid), std::vector<std::string>{""}); // before any build: one empty row

    // Occupancy 1 hides the empty slots but keeps the untimed MANHA row and the 14:10 row.
    grid.Build(0, 1, schedule, appointments);
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"MANHA Bia", "~08:00", "~08:30", "09:00 Ana", "~09:30",
                                                     "~10:00", "~14:00", "14:10 Caio", "~14:30", "~15:00"}));
    // Only the hidden flags change; the built rows and their appointments stay as they were.
    grid.ApplyOccupancy(0);
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"MANHA Bia", "08:00", "08:30", "09:00 Ana", "09:30",
                                                     "10:00", "14:00", "14:10 Caio", "14:30", "15:00"}));
    // Each `Build` starts again from the header, so nothing from the whole-day build remains.
    grid.Build(2, 0, schedule, appointments);
    EXPECT_EQ(Shown(grid), (std::vector<std::string>{"14:00", "14:10 Caio", "14:30", "15:00"}));
    // With no appointments, the whole day shows just the configured slots.
    grid.Build(0, 0, schedule, {});
    EXPECT_EQ(Shown(grid), kSlots);
}

} // namespace
} // namespace orvalis
