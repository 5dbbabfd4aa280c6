/*
 * Fills the demo database's clinical tables: scan images first, then history entries with their
 * attached texts, then visits for the last 366 days. All values are drawn from the shared
 * g.random, so changing the order of calls changes what each one draws. For each entry,
 * WriteHistory picks one of three forms and builds its attributes with ClinicalVisit, LabResults
 * or Ultrasound. It then writes a header row and one row per attribute to Historico, plus one
 * TxtPaci row for each attribute that carries attached lines. Ultrasound names its files by the
 * same scheme WriteScans uses to fill Imagem, so the names it cites match stored images.
 */
#include "Names.h"
#include "OfficeParts.h"
#include "PhotoMaker.h"

#include <string>
#include <vector>

namespace orvalis::demo {
namespace {

// This is the number of scan images written; Ultrasound picks its file numbers inside this range.
constexpr int kScanFiles = 16;

std::string ScanFileName(int n) {
    // Zero-pads to four digits, so 7 gives US0007.JPG; n must have at most four digits, because
    // the pad count is 4 minus the digit count.
    std::string digits = std::to_string(n);
    return "US" + std::string(4 - digits.size(), '0') + digits + ".JPG";
}

// One history attribute: the title with "#" per indentation step, the value, the flag letters, and
// for an attached text the lines of that text.
struct Attribute {
    std::string title;
    std::string value;
    std::string flags;
    std::vector<std::string> attached;
};

// The attachment key of an attribute: its title with every "#" turned into a leading space.
std::string IndentedTitle(const std::string& title) {
    // Counts and drops every '#' wherever it stands, so "##PA" gives two spaces followed by "PA".
    std::string bare;
    int steps = 0;
    for (const char c : title) {
        if (c == '#')
            ++steps;
        else
            bare += c;
    }
    // Indentation is capped at 20 spaces.
    return std::string(static_cast<std::size_t>(std::min(steps, 20)), ' ') + bare;
}

std::vector<Attribute> ClinicalVisit(DemoRandom& r) {
    const int systolic = r.Between(105, 165);
    const int diastolic = r.Between(65, 100);
    const std::string complaint = r.Pick(Complaints());
    const std::string diagnosis = r.Pick(Diagnoses());
    const int heartRate = r.Between(58, 104);
    // Each title carries its depth as leading '#' characters; only "Conduta" has the 't' flag and
    // attached prescription lines.
    return {
        {"Queixa principal", complaint, "", {}},
        {"#Duração", std::to_string(r.Between(1, 30)) + " dias", "", {}},
        {"Exame físico", "", "", {}},
        {"#Sinais vitais", "", "", {}},
        {"##PA", std::to_string(systolic) + "x" + std::to_string(diastolic) + " mmHg", "", {}},
        {"##FC", std::to_string(heartRate) + " bpm", "", {}},
        {"#Ausculta", "Bulhas rítmicas normofonéticas em 2 tempos, sem sopros.", "", {}},
        {"Hipótese diagnóstica", diagnosis, "", {}},
        {"Conduta",
         "Ver prescrição anexa",
         "t",
         {"Prescrição", "", "1. Losartana 50 mg - 1 comprimido pela manhã.", "2. Dieta hipossódica.",
          "Retorno em 30 dias com exames."}},
    };
}

std::vector<Attribute> LabResults(DemoRandom& r) {
    const int glucose = r.Between(72, 140);
    const int cholesterol = r.Between(150, 260);
    // Creatinine is drawn in tenths: 9 becomes "0,9" through the / 10 and % 10 split below, with a
    // decimal comma.
    const int creatinine = r.Between(6, 14);
    // The grid is one attribute value: a fixed first line, a header row, then one row per test
    // with '|' between cells and CRLF between lines.
    std::string grid = "#GRID#1800-|1350>|1350^\r\nExame|Valor|Referência\r\n";
    grid += "Glicose|" + std::to_string(glucose) + " mg/dL|70-99\r\n";
    grid += "Colesterol total|" + std::to_string(cholesterol) + " mg/dL|até 190\r\n";
    grid += "Creatinina|" + std::to_string(creatinine / 10) + "," + std::to_string(creatinine % 10) +
            " mg/dL|0,6-1,2\r\n";
    // The note row depends only on glucose, and a value above 99 reports it over the reference;
    // this last row has no line end.
    grid += "*Nota|" + std::string(glucose > 99 ? "glicemia acima da referência" : "sem alterações");
    return {
        {"Laboratório", "Laboratório Vida - coleta em jejum", "", {}},
        {"Resultados", grid, "G", {}},
        {"Laudo",
         "Ver laudo anexo",
         "t",
         {"Laudo laboratorial", "", "Exames dentro da normalidade, exceto conforme tabela.",
          "Responsável técnico: Dra. Helena Castro - CRF 12345"}},
    };
}

std::vector<Attribute> Ultrasound(DemoRandom& r) {
    // first runs up to 14 and count up to 3, so the highest file cited is 16, still among those
    // WriteScans stored.
    const int first = r.Between(1, kScanFiles - 2);
    const int count = r.Between(1, 3);
    std::string files;
    for (int i = 0; i < count; ++i)
        files += (i == 0 ? "%%" : " ") + ScanFileName(first + i);
    return {
        {"Exame", "Ultrassonografia de abdome total", "", {}},
        {"Imagens", "Ver anexo" + files, "I", {}},
        {"#Laudo e imagens",
         "Ver laudo" + files,
         "tI",
         {"Fígado de dimensões normais, contornos regulares.", "Vesícula biliar sem cálculos.",
          "Rins tópicos, sem dilatação."}},
        {"Impressão", "Exame sem alterações significativas.", "", {}},
    };
}

void WriteScans(Generation& g) {
    // Each Imagem row is the file name, then the JPEG bytes; MakeScanJpeg also draws from
    // g.random.
    RowInserter image(g.db, "Imagem", 2);
    for (int n = 1; n <= kScanFiles; ++n)
        image.Add(ScanFileName(n)).AddBlob(MakeScanJpeg(g.random, 160, 120)).Row();
}

void WriteHistory(Generation& g) {
    DemoRandom& r = g.random;
    RowInserter row(g.db, "Historico", 8);
    RowInserter text(g.db, "TxtPaci", 4);
    for (const PatientInfo& p : g.patients) {
        // Only patients for whom r.Chance(40) holds get history entries.
        if (!r.Chance(40)) continue;
        // The patient's own doctor is used when set; otherwise one is drawn from 1 to 3.
        const int doctor = p.codMedico != 0 ? p.codMedico : r.Between(1, 3);
        const int entries = r.Between(1, 4);
        // The first entry lands 400 to 1100 days before today, plus the step below.
        DateTime day(g.today.days - r.Between(400, 1100));
        for (int e = 0; e < entries; ++e) {
            // Two entries on one day now and then, told apart by their order character.
            const bool sameDay = e > 0 && r.Chance(20);
            if (!sameDay) day.days += r.Between(15, 120);
            const std::string ymd = FormatYmd(day);
            // The order is 'A' for an entry starting a day and 'B' for a same-day one; sameDay
            // needs e > 0, so the first entry is always 'A'.
            const std::string order(1, static_cast<char>(sameDay ? 'B' : 'A'));
            const int form = r.Below(3);
            const std::string title = form == 0   ? "Consulta clínica"
                                      : form == 1 ? "Exames laboratoriais"
                                                  : "Ultrassonografia";
            const std::vector<Attribute> attributes = form == 0   ? ClinicalVisit(r)
                                                      : form == 1 ? LabResults(r)
                                                                  : Ultrasound(r);
            // The header row has the title prefixed with '@', and position, value and flags left
            // empty.
            row.Add(p.code).Add(ymd).Add(order).Add("@" + title).Add("").Add("").Add("").Add(doctor).Row();
            // Positions run 'A', 'B' and on in attribute order, giving each attribute row of an
            // entry its own letter.
            char position = 'A';
            for (const Attribute& a : attributes) {
                row.Add(p.code)
                    .Add(ymd)
                    .Add(order)
                    .Add(a.title)
                    .Add(std::string(1, position++))
                    .Add(a.value)
                    .Add(a.flags)
                    .Add(doctor)
                    .Row();
                // The attached text is keyed by patient, ISO date and indented title, not by the
                // order letter.
                if (!a.attached.empty())
                    text.Add(p.code)
                        .Add(FormatIsoDate(day))
                        .Add(IndentedTitle(a.title))
                        .Add(RtfDocument(a.attached))
                        .Row();
            }
        }
    }
}

void WriteVisits(Generation& g) {
    DemoRandom& r = g.random;
    static const std::vector<std::string> kinds = {"CONSULTA", "RETORNO", "PROCEDIMENTO", "EXAME",
                                                   "PRIMEIRA VEZ"};
    // Three of the six choices are empty.
    static const std::vector<std::string> owing = {"", "", "", "Guia", "Assinatura", "Carteirinha"};
    static const std::vector<std::string> attendants = {"RECEPCAO", "RECEPCAO", "ESTAGIO"};
    RowInserter visit(g.db, "Consulta", 8);
    const int patients = static_cast<int>(g.patients.size());
    // Walks from 365 days ago up to today, 366 days in all.
    for (int back = 365; back >= 0; --back) {
        const DateTime day(g.today.days - back);
        const int weekday = DayOfWeek(day);
        // Days where DayOfWeek gives 1 get no visits; 7 gets 2 to 6 and other days 10 to 22, times
        // g.scale, so a scale of 2 gives 20 to 44 on a weekday.
        if (weekday == 1) continue;
        const int count = (weekday == 7 ? r.Between(2, 6) : r.Between(10, 22)) * g.scale;
        const std::string iso = FormatIsoDate(day);
        for (int i = 0; i < count; ++i) {
            // Patients are drawn with repeats allowed, and g.patients must not be empty.
            const PatientInfo& p = g.patients[static_cast<std::size_t>(r.Below(patients))];
            const int hour = r.Between(7, 19);
            // Times fall on the hour or in 10-minute steps, from 07:00 to 19:50.
            const std::string time = FormatShortTime(EncodeTime(hour, 10 * r.Below(6), 0));
            visit.Add(p.code)
                .Add(iso)
                .Add(time)
                .Add(p.convenio)
                .Add(r.Pick(owing))
                .Add(r.Between(1, 3))
                .Add(r.Pick(attendants))
                .Add(r.Pick(kinds))
                .Row();
        }
    }
}

} // namespace

void WriteClinicalHistory(Generation& g) {
    WriteScans(g);
    WriteHistory(g);
    WriteVisits(g);
}

} // namespace orvalis::demo
