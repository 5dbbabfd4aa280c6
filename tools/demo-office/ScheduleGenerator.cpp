/*
 * Fills the demo office's appointment books and waiting lists with generated rows. WriteSchedule
 * walks every agenda, and WriteAgenda covers each day from seven days back to fourteen ahead: it
 * gets the day's slots from SlotTimes and draws bookings to fill them. Only the first agenda also
 * receives the ShowcaseBookings, on today and the next day. Each agenda gets one AgendaWriter,
 * which numbers its rows from 1 and inserts them into AGENDA_<name>. All draws come from the
 * shared g.random, so the order of the calls decides which values each step receives.
 */
#include "Names.h"
#include "OfficeParts.h"
#include "core/DateRoutines.h"
#include "core/Text.h"

#include <algorithm>
#include <set>

namespace orvalis::demo {
namespace {

// The table starts with DOM, and the code indexes it with DayOfWeek(day) - 1, so DayOfWeek is
// taken as 1 for DOM through 7 for SÁB.
const char* const kDayCodes[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// The slot times ("hh:mm") of one agenda on one day, as the appointment book lays them out.
std::vector<std::string> SlotTimes(const AgendaSpec& agenda, DateTime day) {
    const int weekday = DayOfWeek(day) - 1;
    // An agenda with no working days listed works Monday to Friday. Each day is matched by
    // searching for its code as a substring of this list.
    const std::string days = agenda.workingDays.empty() ? "SEG,TER,QUA,QUI,SEX" : agenda.workingDays;
    if (days.find(kDayCodes[weekday]) == std::string::npos) return {};
    std::array<std::string, 9> values = agenda.general;
    const std::string override = std::string(TrimText(agenda.weekday[static_cast<std::size_t>(weekday)]));
    if (!override.empty() && UpperUtf8(override) != "TODOS") {
        for (int i = 0; i < 9; ++i)
            values[static_cast<std::size_t>(i)] = std::string(TrimText(FieldAt(override, i + 1, "/")));
    }
    std::vector<std::string> times;
    // Each period runs from its start to its end inclusive. For example, 08:00 to 09:00 every 30
    // minutes gives 08:00, 08:30 and 09:00. A period is skipped when its interval is not positive
    // or its end reads as 0 seconds.
    for (const auto& [start, end, step] : {std::array{0, 1, 4}, std::array{2, 3, 5}, std::array{6, 7, 8}}) {
        const int from = TimeToSeconds(values[static_cast<std::size_t>(start)]);
        const int to = TimeToSeconds(values[static_cast<std::size_t>(end)]);
        const int interval = IntOrZero(values[static_cast<std::size_t>(step)]) * 60;
        if (interval <= 0 || to == 0) continue;
        for (int t = from; t <= to; t += interval)
            times.push_back(std::string(SubText(SecondsToTime(t), 1, 5)));
    }
    return times;
}

// One line to write into an agenda. It has either blockText or a patient; Write dereferences the
// patient whenever blockText is empty.
struct Booking {
    std::string time;
    std::string status;    // Efetivada
    std::string blockText; // non-empty: an "XXXX" block instead of a patient
    const PatientInfo* patient = nullptr;
    bool newPatient = false; // booked by phone, no record yet
};

// Writes bookings for one agenda. nextCode_ numbers that agenda's rows 1, 2, 3 and so on, and
// insert_ expects 26 values per row.
class AgendaWriter {
public:
    AgendaWriter(Generation& g, const AgendaSpec& agenda)
        : g_(g), agenda_(agenda), insert_(g.db, "AGENDA_" + agenda.name, 26) {}

    // For a block, every patient column is written as empty or 0. Bookings on past days are always
    // confirmed; others are confirmed only when Chance(40) passes. The booking date lies 1 to 30
    // days before the day.
    void Write(DateTime day, const Booking& b) {
        DemoRandom& r = g_.random;
        static const std::vector<std::string> kinds = {"CONSULTA", "RETORNO", "PRIMEIRA VEZ", "EXAME",
                                                       "PROCEDIMENTO"};
        static const std::vector<std::string> notes = {
            "", "", "", "", "Trazer exames anteriores", "Paciente pediu encaixe", "Confirmar convênio"};
        const bool past = day.days < g_.today.days;
        const bool block = !b.blockText.empty();
        const PatientInfo* p = b.patient;
        std::string name = block ? b.blockText : p->name;
        // A name longer than 40 is cut at the last blank at or before index 40. When there is no
        // blank, rfind gives npos and the whole name stays.
        if (name.size() > 40) name = name.substr(0, name.rfind(' ', 40));
        const DateTime booked(day.days - r.Between(1, 30));
        const std::string bookedYmd = FormatYmd(booked);
        const std::string note = block ? "" : r.Pick(notes);
        const bool confirmed = !block && (past || r.Chance(40));
        insert_.Add(++nextCode_)
            .Add(agenda_.name)
            .Add(FormatIsoDate(day))
            .Add(b.time)
            .Add(name)
            .Add(block          ? ""
                 : r.Chance(70) ? "RECEPCAO"
                                : "ESTAGIO")
            .Add(confirmed ? "S"
                 : block   ? ""
                           : "N")
            .Add(note.empty() ? "N" : "S")
            .Add(block ? 0 : p->convenio)
            .Add(block || b.newPatient ? 0 : -1)
            .Add(block ? "" : r.Pick(kinds))
            .Add(past && !block ? r.Between(7, 18) : 0)
            .Add(block || b.newPatient ? 0 : p->code)
            .Add(b.status)
            .Add(block ? "" : p->phone)
            .Add("RECEPCAO")
            .Add(bookedYmd)
            .Add("09:15")
            .Add(confirmed ? "RECEPCAO" : "")
            .Add(confirmed ? FormatYmd(DateTime(day.days - 1)) : "")
            .Add(confirmed ? "16:40" : "")
            .Add(bookedYmd)
            .Add("09:15")
            .Add(block ? "N" : "S")
            .Add("")
            .Add(note)
            .Row();
    }

private:
    Generation& g_;
    const AgendaSpec& agenda_;
    RowInserter insert_;
    int nextCode_ = 0;
};

// For past days the draw gives X for 0-54, C for 55-64, M for 65-74, D for 75-84, T for 85-89, and
// empty for the rest. For later days it gives empty for 0-84, C for 85-91, and M from 92 up.
std::string RandomStatus(DemoRandom& r, bool past) {
    const int draw = r.Below(100);
    if (past)
        return draw < 55 ? "X" : draw < 65 ? "C" : draw < 75 ? "M" : draw < 85 ? "D" : draw < 90 ? "T" : "";
    return draw < 85 ? "" : draw < 92 ? "C" : "M";
}

// On today and the next day the first agenda shows every case the appointment book has to draw:
// untimed bookings, bookings between, before and after the slots, blocks and every status letter,
// and patients with a mobile, a landline and no phone for the reminders.
std::vector<Booking> ShowcaseBookings(Generation& g, const std::vector<std::string>& slots, bool today) {
    // Returns the patient with that phone kind at position skip among such patients (counting from
    // 0), or the first patient when there are too few. This relies on g.patients not being empty.
    // Today uses skip 0 and the next day skip 1, so the two days show different patients.
    auto patientWith = [&g](PhoneKind kind, int skip) -> const PatientInfo* {
        for (const PatientInfo& p : g.patients)
            if (p.phoneKind == kind && skip-- == 0) return &p;
        return &g.patients.front();
    };
    const int skip = today ? 0 : 1;
    // Bookings with an empty time get a free slot below. MM:MM and TT:TT are never slot times, so
    // they stay untimed.
    std::vector<Booking> out = {
        {"MM:MM", "", "", patientWith(PhoneKind::Mobile, skip + 2), false},
        {"TT:TT", "", "", patientWith(PhoneKind::Landline, skip + 2), false},
        {"07:00", "", "", patientWith(PhoneKind::Mobile, skip + 4), false},
        {"08:10", "", "", patientWith(PhoneKind::Landline, skip + 4), false},
        {"19:00", "", "", patientWith(PhoneKind::Missing, skip + 4), false},
        {"11:00", "", "XXXX BLOQUEADO - REUNIÃO", nullptr, false},
        {"11:30", "", "XXXX BLOQUEADO - REUNIÃO", nullptr, false},
        {"", "", "", patientWith(PhoneKind::Mobile, skip), false},
        {"", "", "", patientWith(PhoneKind::Landline, skip), false},
        {"", "", "", patientWith(PhoneKind::Missing, skip), false},
        {"", "", "", patientWith(PhoneKind::Mobile, skip + 6), true},
    };
    // The set also holds "", which never matches a slot. Free slots are the day's slots not
    // already used by a fixed time.
    std::set<std::string> fixed;
    for (const Booking& b : out)
        fixed.insert(b.time);
    std::vector<std::string> free;
    for (const std::string& time : slots)
        if (fixed.count(time) == 0) free.push_back(time);
    std::size_t slot = 0;
    for (Booking& b : out)
        if (b.time.empty() && slot < free.size()) b.time = free[slot++];
    if (today) {
        // Every status letter shows today; on a short day the letters without a free slot go to
        // patients already booked, so the day keeps its number of bookings.
        std::size_t booked = 0;
        // Each letter takes the next free slot with its own mobile patient. When the slots run
        // out, the letter goes to the next booking that has a time, is not a block and has no
        // status yet. If there is no such booking, the letter is dropped.
        for (const char* status : {"X", "C", "M", "D", "T"}) {
            if (slot < free.size()) {
                out.push_back({free[slot++], status, "",
                               patientWith(PhoneKind::Mobile, 10 + static_cast<int>(slot)), false});
                continue;
            }
            while (booked < out.size() && (out[booked].time.empty() || !out[booked].blockText.empty() ||
                                           !out[booked].status.empty()))
                ++booked;
            if (booked < out.size()) out[booked++].status = status;
        }
    }
    // Removes bookings that never got a time, which happens only when there were too few free
    // slots.
    out.erase(std::remove_if(out.begin(), out.end(), [](const Booking& b) { return b.time.empty(); }),
              out.end());
    return out;
}

void WriteAgenda(Generation& g, const AgendaSpec& agenda, bool showcase) {
    DemoRandom& r = g.random;
    AgendaWriter writer(g, agenda);
    const int patients = static_cast<int>(g.patients.size());
    // Covers 22 days, from today - 7 to today + 14.
    for (int offset = -7; offset <= 14; ++offset) {
        const DateTime day(g.today.days + offset);
        std::vector<std::string> slots = SlotTimes(agenda, day);
        std::set<std::string> taken;
        // Showcase times go into taken, so the random fill below skips those slots.
        if (showcase && (offset == 0 || offset == 1)) {
            // Non-working days still show these: a day's bookings are placed even without slots.
            const std::vector<std::string> fallback = {"08:00", "08:30", "09:00", "09:30", "10:00",
                                                       "10:30", "14:00", "14:30", "15:00", "15:30"};
            for (const Booking& b : ShowcaseBookings(g, slots.empty() ? fallback : slots, offset == 0)) {
                writer.Write(day, b);
                taken.insert(b.time);
            }
        }
        // The fill chance rises by 10 for each scale step above 1, capped at 40. For example,
        // scale 3 adds min(2, 4) * 10 = 20 to 45 plus the draw.
        const int fill = 45 + r.Below(35) + std::min(g.scale - 1, 4) * 10;
        for (const std::string& time : slots) {
            if (taken.count(time) != 0 || !r.Chance(fill)) continue;
            Booking b{time, RandomStatus(r, offset < 0), "", nullptr, false};
            if (r.Chance(3))
                b.blockText = "XXXX HORÁRIO BLOQUEADO";
            else
                b.patient = &g.patients[static_cast<std::size_t>(r.Below(patients))];
            // Only patient bookings can be new patients. A block has no patient, so newPatient
            // stays false for it.
            b.newPatient = b.patient != nullptr && r.Chance(8);
            writer.Write(day, b);
        }
        // Days with slots sometimes also get one untimed booking, at MM:MM or TT:TT.
        if (!slots.empty() && r.Chance(30)) {
            Booking b{r.Chance(50) ? "MM:MM" : "TT:TT", "", "",
                      &g.patients[static_cast<std::size_t>(r.Below(patients))], false};
            writer.Write(day, b);
        }
    }
}

// Fills four waiting lists for today, each with Between(3, 7) * scale entries chosen from random
// patients.
void WriteWaitingLists(Generation& g) {
    DemoRandom& r = g.random;
    static const char* const lists[] = {"DRJOAO", "DRAANA", "DRPEDRO", "ENFERM"};
    static const std::vector<std::string> kinds = {"CONSULTA", "RETORNO", "PRIMEIRA VEZ", "CURATIVO",
                                                   "EXAME"};
    RowInserter waiting(g.db, "ListaEspera", 9);
    const std::string today = FormatIsoDate(g.today);
    const int patients = static_cast<int>(g.patients.size());
    for (const char* list : lists) {
        const int count = r.Between(3, 7) * g.scale;
        for (int i = 0; i < count; ++i) {
            const PatientInfo& p = g.patients[static_cast<std::size_t>(r.Below(patients))];
            // In the four hours before the demo's time (fewer early in the day), so each has waited.
            const int span = std::clamp(g.minuteOfDay, 1, 240);
            const int minutes = std::max(0, g.minuteOfDay - 1 - r.Below(span));
            const std::string arrival = FormatShortTime(EncodeTime(minutes / 60, minutes % 60, 0));
            // Rounds the arrival down to the half hour and adds 30. An arrival at 587 (09:47)
            // gives 600 (10:00), and one at 570 (09:30) also gives 10:00.
            const int booked = minutes - minutes % 30 + 30;
            waiting.Add(today)
                .Add(list)
                .Add(arrival)
                .Add(FormatShortTime(EncodeTime(booked / 60, booked % 60, 0)))
                .Add(r.Pick(kinds))
                .Add(p.name)
                .Add(p.code)
                .Add(p.birthIso)
                .Add(HealthPlans()[static_cast<std::size_t>(p.convenio - 1)])
                .Row();
        }
    }
}

} // namespace

// Only the first agenda gets the showcase days.
void WriteSchedule(Generation& g) {
    bool first = true;
    for (const AgendaSpec& agenda : g.agendas) {
        WriteAgenda(g, agenda, first);
        first = false;
    }
    WriteWaitingLists(g);
}

} // namespace orvalis::demo
