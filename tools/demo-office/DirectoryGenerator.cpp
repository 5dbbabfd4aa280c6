/*
 * Fills the directory tables: a shared phone book sized by `g.scale`, a 15-entry book per staff
 * user, two to five messages addressed to each user, and the medication list with its info rows,
 * plus a copy of every second medication for each doctor. All values come from the one `g.random`,
 * so the order of writers and of draws inside them fixes what a given seed produces. Any draw
 * added or moved shifts every value after it.
 */
#include "Names.h"
#include "OfficeParts.h"

namespace orvalis::demo {
namespace {

// Writes rows with codes 1 to `count` in 22 columns: nine personal ones, seven business ones and
// six trailing ones. The work city and street are drawn even when the entry is not a business one,
// and the chance for the birthday column is drawn inside the `Add` chain.
void WritePhoneBook(Generation& g, const std::string& table, int count) {
    DemoRandom& r = g.random;
    static const std::vector<std::string> titles = {"", "Sr.", "Sra.", "Dr.", "Dra.", "Prof."};
    RowInserter phone(g.db, table, 22);
    for (int code = 1; code <= count; ++code) {
        const bool female = r.Chance(50);
        const std::string name = UpperUtf8(PersonName(r, female, r.Between(1, 2)));
        const City& home = r.Pick(Cities());
        const bool business = r.Chance(45);
        const City& work = r.Pick(Cities());
        const int birthYear = r.Between(1950, 2000);
        const int birthMonth = r.Between(1, 12);
        // Days stop at 28, so the date exists in every month.
        const DateTime birthday = EncodeDate(birthYear, birthMonth, r.Between(1, 28));
        std::string street = r.Pick(Streets());
        street += ", " + std::to_string(r.Between(10, 2500));
        std::string workStreet = r.Pick(Streets());
        workStreet += ", " + std::to_string(r.Between(10, 2500));
        const std::string mobile = PhoneNumber(r, home.areaCode, PhoneKind::Mobile);
        const std::string landline = PhoneNumber(r, home.areaCode, PhoneKind::Landline);
        phone.Add(code)
            .Add(name)
            .Add(r.Chance(60) ? FormatYmd(birthday) : "")
            .Add(street)
            .Add(r.Pick(Neighbourhoods()))
            .Add(home.name)
            .Add(home.state)
            .Add(home.cepPrefix + "01000")
            .Add(r.Chance(50) ? mobile : landline);
        if (business) {
            phone.Add(r.Pick(Companies()))
                .Add(workStreet)
                .Add(r.Pick(Neighbourhoods()))
                .Add(work.name)
                .Add(work.state)
                .Add(work.cepPrefix + "02000")
                .Add(PhoneNumber(r, work.areaCode, PhoneKind::Landline));
        } else {
            // Seven blanks stand in for the seven business columns, keeping every row at 22
            // columns.
            phone.Add("").Add("").Add("").Add("").Add("").Add("").Add("");
        }
        // The first name is the text before the first space; a one-word name has no space, so
        // `find` gives npos and `substr` keeps the whole name.
        phone.Add(r.Pick(titles))
            .Add(name.substr(0, name.find(' ')))
            .Add("")
            .Add(business ? "contato@empresa.com.br" : "")
            .Add(r.Chance(30) ? mobile : "")
            .Add("")
            .Row();
    }
}

// Each user receives two to five messages in seven columns, and each sender is drawn from all
// users.
void WriteMessages(Generation& g) {
    DemoRandom& r = g.random;
    static const std::vector<std::string> texts = {
        "Paciente das 14h ligou avisando que vai atrasar 20 minutos.",
        "Favor assinar as guias do convênio que estão na sua mesa.",
        "Reunião da equipe na sexta-feira às 18h.",
        "O laboratório enviou os resultados do exame da Sra. Helena.",
        "Lembrete: renovar o contrato de manutenção do ar-condicionado.",
        "Pode encaixar um paciente amanhã às 11h?",
        "Os boletos do mês estão separados para pagamento.",
        "Paciente pediu cópia do prontuário; autoriza?"};
    static const std::vector<std::string> stations = {"RECEPCAO01", "CONSULT02", "CONSULT03", "FINANC01",
                                                      "ClinivoxWin"};
    RowInserter message(g.db, "Mensagem", 7);
    const int users = static_cast<int>(g.users.size());
    for (const StaffUser& to : g.users) {
        const int count = r.Between(2, 5);
        for (int i = 0; i < count; ++i) {
            const StaffUser* from = &g.users[static_cast<std::size_t>(r.Below(users))];
            // A sender drawn equal to the recipient is replaced by the first user, or by the last
            // when the first was the one drawn.
            if (from->code == to.code) from = &g.users.front() == from ? &g.users.back() : &g.users.front();
            // The first message is always of today; minutes differ, since a message is deleted by date and
            // time.
            const DateTime day(g.today.days - (i == 0 ? 0 : r.Between(1, 12)));
            // Hours run from 8 upward with the message index, 8 to 12 for five messages, so
            // messages of the same day never share an hour.
            const std::string time = FormatShortTime(EncodeTime(8 + i, r.Between(0, 59), 0));
            // Odd-indexed messages are stored as RTF, even-indexed ones as plain text.
            message.Add(to.code)
                .Add("U")
                .Add(from->code)
                .Add(r.Pick(stations))
                .Add(FormatYmd(day))
                .Add(time)
                .Add(i % 2 == 1 ? RtfDocument({r.Pick(texts)})
                                : r.Pick(texts)) // the office writes both kinds
                .Row();
        }
    }
}

// `code` counts every position in the full list, so a filtered list keeps the full list's codes.
// With `every` = 2, items 0, 2 and 4 get codes 1, 3 and 5.
void WriteMedications(Generation& g, const std::string& suffix, int every, const std::string& note) {
    RowInserter medication(g.db, "Medicamento" + suffix, 10);
    RowInserter info(g.db, "InfoMedicamento" + suffix, 3);
    int code = 0;
    for (std::size_t i = 0; i < Medications().size(); ++i) {
        ++code;
        if (static_cast<int>(i) % every != 0) continue;
        const Medication& m = Medications()[i];
        medication.Add(code)
            .Add(m.name)
            .Add(m.kind)
            .Add(m.brands[0])
            .Add(m.brands[1])
            .Add(m.brands[2])
            .Add(m.dose)
            .Add(m.route)
            .Add(note)
            .Add(RtfDocument({"Posologia: " + m.dose + ".", "Não exceder a dose máxima diária."}))
            .Row();
        // Five info rows per medication, one per kind 0 to 4, each taking its text by the same
        // index.
        const std::string texts[] = {m.substance, "Náuseas, cefaleia e reações alérgicas raras.",
                                     m.indication,
                                     "Hipersensibilidade aos componentes da fórmula. Cautela em gestantes.",
                                     "Caixa com 20 comprimidos; suspensão oral de 100 mL."};
        for (int kind = 0; kind < 5; ++kind)
            info.Add(code).Add(kind).Add(texts[kind]).Row();
    }
}

} // namespace

// The call order is part of the output: swapping two writers changes the draws each of them
// receives.
void WriteDirectory(Generation& g) {
    WritePhoneBook(g, "Telefone", 150 * g.scale);
    for (const StaffUser& u : g.users)
        WritePhoneBook(g, "Telefone_" + u.code, 15);
    WriteMessages(g);
    WriteMedications(g, "", 1, "");
    for (const StaffUser& u : g.users)
        if (u.doctor) WriteMedications(g, "_" + u.code, 2, "Lista de " + u.code);
}

} // namespace orvalis::demo
