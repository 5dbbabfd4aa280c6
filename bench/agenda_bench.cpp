// Speed of the appointment book's day on 200 slots and 200 appointments: a period switch (a rebuild from
// the appointments already read) and an occupancy switch (rows hidden and shown), against a reload
// from the day table's rows and a reload from the day query's answer text, in the same run.
#include "core/Cp1252.h"
#include "data/Table.h"
#include "remote/ResultTableText.h"
#include "views/clinical/AgendaTables.h"
#include "views/clinical/DaySlotGrid.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace orvalis {
namespace {

// Mornings 07:00-11:58 and afternoons 13:00-14:38, every 2 minutes: 150 + 50 slots.
const DaySchedule kSchedule = {"07:00", "11:58", "13:00", "14:38", "2", "2", "", "", ""};

std::string TimeText(int minutes) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", (minutes / 60) % 100, minutes % 60);
    return text;
}

// 200 appointments: 150 on slots, 30 between slots, 10 at a time already taken, 10 untimed; every
// fifth with an observation, every status.
std::string DayAnswer() {
    std::string text = "Hora,STRING,5|CodPaciente,INTEGER,0|NomePaciente,STRING,40|Observacao,MEMO,0|"
                       "Telefone,STRING,15|Tipo,STRING,13|Atendente,STRING,8|TemFicha,SMALLINT,0|"
                       "pacienteconfirmado,STRING,1|efetivada,STRING,1|convenio.nomeconvenio,STRING,30";
    const char* const statuses[] = {"", "X", "C", "M", "D", "T"};
    for (int i = 0; i < 200; ++i) {
        std::string hora;
        if (i < 150)
            hora = TimeText(i < 120 ? 7 * 60 + 2 * i : 13 * 60 + 2 * (i - 120));
        else if (i < 180)
            hora = TimeText(7 * 60 + 1 + 4 * (i - 150));
        else if (i < 190)
            hora = TimeText(7 * 60 + 2 * (i - 180));
        else
            hora = i % 2 ? "MM:MM" : "TT:TT";
        text += "\r\n" + hora + "|" + std::to_string(1000 + i) + "|Paciente n\xFAmero " + std::to_string(i) +
                "|" + (i % 5 == 0 ? "Trazer exames<CR><LF>em jejum" : "") + "|(11) 3251-44" +
                std::to_string(i % 100) + "|CONSULTA|RECEPCAO|" + (i % 7 ? "-1" : "0") + "|S|" +
                statuses[i % 6] + "|Unimed";
    }
    return Cp1252ToUtf8(text);
}

struct Day {
    Day() {
        DeclareAgendaFields(table);
        DecodeResultTable(answer, table, {.emptyOnly = true});
        appointments = ReadAppointments(table);
        grid.Build(0, 0, kSchedule, appointments);
    }
    std::string answer = DayAnswer();
    Table table{"tbAgenda"};
    std::vector<Appointment> appointments;
    DaySlotGrid grid;
};

Day& TheDay() {
    static Day day;
    return day;
}

void BM_PeriodSwitch(benchmark::State& state) {
    Day& day = TheDay();
    int period = 0;
    for (auto _ : state) {
        period = (period + 1) % 4;
        day.grid.Build(period, 0, kSchedule, day.appointments);
        benchmark::DoNotOptimize(day.grid.rows().data());
    }
    day.grid.Build(0, 0, kSchedule, day.appointments);
    state.counters["rows (all)"] = static_cast<double>(day.grid.rows().size() - 1);
}
BENCHMARK(BM_PeriodSwitch);

void BM_PeriodSwitchToAll(benchmark::State& state) {
    Day& day = TheDay();
    for (auto _ : state) {
        day.grid.Build(0, 1, kSchedule, day.appointments);
        benchmark::DoNotOptimize(day.grid.rows().data());
    }
}
BENCHMARK(BM_PeriodSwitchToAll);

void BM_OccupancySwitch(benchmark::State& state) {
    Day& day = TheDay();
    day.grid.Build(0, 0, kSchedule, day.appointments);
    int view = 0;
    for (auto _ : state) {
        view = (view + 1) % 3;
        day.grid.ApplyOccupancy(view);
        benchmark::DoNotOptimize(day.grid.rows().data());
    }
}
BENCHMARK(BM_OccupancySwitch);

// The peers: what a reload does besides the remote call.
void BM_ReloadFromRows(benchmark::State& state) {
    Day& day = TheDay();
    for (auto _ : state) {
        const std::vector<Appointment> appointments = ReadAppointments(day.table);
        day.grid.Build(0, 0, kSchedule, appointments);
        benchmark::DoNotOptimize(day.grid.rows().data());
    }
}
BENCHMARK(BM_ReloadFromRows);

void BM_ReloadFromAnswer(benchmark::State& state) {
    Day& day = TheDay();
    for (auto _ : state) {
        DecodeResultTable(day.answer, day.table, {.emptyOnly = true});
        const std::vector<Appointment> appointments = ReadAppointments(day.table);
        day.grid.Build(0, 0, kSchedule, appointments);
        benchmark::DoNotOptimize(day.grid.rows().data());
    }
}
BENCHMARK(BM_ReloadFromAnswer);

// Keeps each benchmark's CPU time per iteration for the ratios printed at the end (CPU time, since the
// machine may be shared while it runs).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                ns[run.benchmark_name()] = run.GetAdjustedCPUTime(); // default unit: ns
    }
    std::map<std::string, double> ns;
};

} // namespace
} // namespace orvalis

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orvalis::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& ns = reporter.ns;
    const auto ratio = [&ns](const char* a, const char* b) {
        if (ns.count(a) && ns.count(b) && ns.at(b) > 0)
            std::printf("%-22s / %-22s = %8.1f\n", a, b, ns.at(a) / ns.at(b));
    };
    std::printf("\n200 slots, 200 appointments (CPU time):\n");
    for (const char* name : {"BM_PeriodSwitch", "BM_PeriodSwitchToAll", "BM_OccupancySwitch"})
        if (ns.count(name)) std::printf("%-22s %8.3f ms (budget 5 ms)\n", name, ns.at(name) / 1e6);
    ratio("BM_ReloadFromRows", "BM_PeriodSwitchToAll");
    ratio("BM_ReloadFromRows", "BM_PeriodSwitch");
    ratio("BM_ReloadFromAnswer", "BM_PeriodSwitch");
    ratio("BM_PeriodSwitch", "BM_OccupancySwitch");
    benchmark::Shutdown();
    return 0;
}
