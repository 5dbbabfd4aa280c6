/*
 * Fills the patient tables of a generated office: the health plans first, then for each patient a
 * Paciente row, usually a Guia row, and sometimes notes, a reminder and a photo. All values are
 * drawn from the shared DemoRandom in a fixed order. Each patient's code, name, phone, plan,
 * doctor and birth date also go into Generation::patients for the parts that run later, and
 * healthPlanCount tells those parts how many plans exist.
 */
#include "Names.h"
#include "OfficeParts.h"
#include "PhotoMaker.h"
#include "core/Cp1252.h"
#include "core/Fonema.h"

namespace orvalis::demo {
namespace {

// Scale 2 gives 4800 patients, coded 1 to 4800.
constexpr int kPatientsPerScale = 2400;

std::string Digits(DemoRandom& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + random.Below(10));
    return out;
}

// A CPF with its two check digits, formatted 000.000.000-00.
std::string Cpf(DemoRandom& random) {
    // Computes the standard CPF check digits. The weights run from 10 down over the nine digits,
    // then from 11 down over ten, and each digit is sum*10 mod 11, with 10 read as 0. For
    // 111444777 the sums are 162 and 204, giving 3 and 5, so the result is 111.444.777-35.
    std::string d = Digits(random, 9);
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        const int weight = static_cast<int>(d.size()) + 1;
        for (std::size_t i = 0; i < d.size(); ++i)
            sum += (d[i] - '0') * (weight - static_cast<int>(i));
        const int rest = sum * 10 % 11;
        d += static_cast<char>('0' + (rest == 10 ? 0 : rest));
    }
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

std::string EmailOf(DemoRandom& random, const std::string& name) {
    std::string local;
    for (const char c : Utf8ToCp1252(name.substr(0, name.find(' ')))) {
        const char lower = LowerChar1252(c);
        if (lower >= 'a' && lower <= 'z') local += lower;
    }
    static const std::vector<std::string> domains = {"gmail.com",  "hotmail.com", "yahoo.com.br",
                                                     "uol.com.br", "outlook.com", "terra.com.br"};
    local += std::to_string(random.Between(1, 999));
    return local + "@" + random.Pick(domains);
}

// Plans are coded 1, 2, ... in HealthPlans' order, and the count sets the range WritePatients
// draws plan codes from.
void WriteHealthPlans(Generation& g) {
    RowInserter plan(g.db, "Convenio", 2);
    int code = 0;
    for (const std::string& name : HealthPlans())
        plan.Add(++code).Add(name).Row();
    g.healthPlanCount = code;
}

} // namespace

void WritePatients(Generation& g) {
    WriteHealthPlans(g);
    DemoRandom& r = g.random;
    const int count = kPatientsPerScale * g.scale;
    const int todayYear = DecodeDate(g.today).year;
    static const std::vector<std::string> observations = {
        "Alérgico a dipirona.",           "Prefere atendimento no período da manhã.",
        "Paciente com marca-passo.",      "Acompanhado pela mãe nas consultas.",
        "Não tolera anti-inflamatórios.", "Hipertenso em tratamento."};
    static const std::vector<std::string> reminders = {
        "Trazer exames de sangue no retorno.", "Renovar receita de uso contínuo.",
        "Solicitar autorização do convênio para o procedimento.", "Agendar ecocardiograma."};

    // The inserters' column counts match the tables: 48 values per Paciente row and 14 per Guia
    // row, each in declared column order.
    RowInserter patient(g.db, "Paciente", 48);
    RowInserter guia(g.db, "Guia", 14);
    RowInserter obs(g.db, "Obs", 2);
    RowInserter reminder(g.db, "Lembrete", 2);
    RowInserter photo(g.db, "FotoPaciente", 2);
    g.patients.reserve(static_cast<std::size_t>(count));
    for (int code = 1; code <= count; ++code) {
        PatientInfo info;
        info.code = code;
        const bool female = r.Chance(55);
        info.name = FitName(PersonName(r, female, r.Between(1, 3)), 50);
        const City& city = r.Pick(Cities());
        const int kindDraw = r.Below(100);
        info.phoneKind = kindDraw < 55   ? PhoneKind::Mobile
                         : kindDraw < 85 ? PhoneKind::Landline
                                         : PhoneKind::Missing;
        info.phone = PhoneNumber(r, city.areaCode, info.phoneKind);
        // Plan 1 comes 35% of the time, and the Guia row below leaves card number, validity and
        // plan type empty for it.
        info.convenio = r.Chance(35) ? 1 : r.Between(2, g.healthPlanCount);
        info.codMedico = r.Below(4); // 0: no doctor of their own
        // About one patient in five is 14 or younger; the rest are born from 1935 to 15 years
        // before today.
        const int birthYear =
            r.Chance(20) ? r.Between(todayYear - 14, todayYear) : r.Between(1935, todayYear - 15);
        // Draws go into named values one by one: the order in which a call's arguments are evaluated is
        // unspecified, and the office must not depend on the compiler.
        const int birthMonth = r.Between(1, 12);
        // Days stop at 28 so that every month gives a valid date. Only one draw sits among the
        // arguments, so their evaluation order cannot change the result.
        const DateTime birth = EncodeDate(birthYear, birthMonth, r.Between(1, 28));
        info.birthIso = FormatIsoDate(birth);
        const std::string birthYmd = FormatYmd(birth);
        // Entry is 30 to 3650 days back and the last visit 0 to 29 days back, so the last visit
        // always comes after the entry.
        const DateTime entry(g.today.days - r.Between(30, 3650));
        const DateTime lastVisit(g.today.days - r.Between(0, 29));
        const bool hasObs = r.Chance(15);
        const bool hasReminder = r.Chance(10);
        const bool hasPhoto = r.Chance(25);
        // Chance is drawn only for people born more than 25 years ago, because && skips it
        // otherwise, so the number of draws per patient depends on age.
        const bool married = birthYear < todayYear - 25 && r.Chance(55);
        const PhoneKind extraKind = r.Chance(40) ? PhoneKind::Mobile : PhoneKind::Missing;
        // codMedico 1 to 3 reads g.users[2] to g.users[4], so the staff list must hold at least
        // five users in that order.
        const std::string doctorUser =
            info.codMedico == 0 ? "" : g.users[static_cast<std::size_t>(info.codMedico + 1)].code;
        const std::string referral = r.Chance(20) ? PersonName(r, r.Chance(50), 2) : "";
        std::string address = r.Pick(Streets());
        address += ", " + std::to_string(r.Between(10, 3999));
        if (r.Chance(30)) address += " apto " + std::to_string(r.Between(11, 184));
        address += " - " + r.Pick(Neighbourhoods());
        const int visitHour = r.Between(7, 18);
        const DateTime lastTime = EncodeTime(visitHour, 30 * r.Below(2), 0);

        // Each chained Add runs after the one before it, since C++17 evaluates a call's object
        // before its arguments, so the draws inside keep a fixed order. Under-18s get EstadoCivil
        // 4, married adults 1 and everyone else 0 to 3. UltimaAlteracao is the last visit's date
        // with a fixed time appended.
        patient.Add(code)
            .Add(info.name)
            .Add(FormatYmd(entry))
            .Add(FormatYmd(lastVisit))
            .Add(r.Chance(30) ? FormatYmd(DateTime(g.today.days + r.Between(7, 60))) : "")
            .Add(birthYmd.substr(0, 4))
            .Add(birthYmd.substr(4, 4))
            .Add(info.codMedico)
            .Add(Cp1252ToUtf8(GerarFonetica(Utf8ToCp1252(info.name))))
            .Add(female ? "F" : "M")
            .Add(r.Below(4))
            .Add(birthYear > todayYear - 18 ? 4
                 : married                  ? 1
                                            : r.Below(4))
            .Add(address)
            .Add(city.state)
            .Add(city.name)
            .Add(city.cepPrefix + Digits(r, 5))
            .Add(info.phone)
            .Add(info.phoneKind == PhoneKind::Mobile     ? "C"
                 : info.phoneKind == PhoneKind::Landline ? "R"
                                                         : "")
            .Add(birthYear > todayYear - 18 ? "Estudante" : r.Pick(Professions()))
            .Add(r.Pick(Cities()).name)
            .Add(r.Pick(Cities()).name)
            .Add(FitName(PersonName(r, false, 2), 30))
            .Add(FitName(PersonName(r, true, 2), 30))
            .Add(married ? FitName(PersonName(r, !female, 2), 40) : "")
            .Add(married ? r.Pick(Professions()) : "")
            .Add(hasReminder ? "S" : "N")
            .Add(hasObs ? "S" : "N")
            .Add(referral)
            .Add(doctorUser)
            .Add(referral.empty() ? "" : PhoneNumber(r, city.areaCode, PhoneKind::Mobile))
            .Add(info.convenio)
            .Add(0.0)
            .Add(0.0)
            .Add("")
            .Add(r.Between(1, 40))
            .Add(FormatShortTime(lastTime))
            .Add(PhoneNumber(r, city.areaCode, extraKind))
            .Add(extraKind == PhoneKind::Mobile ? "C" : "")
            .Add(r.Chance(10) ? "Cônjuge" : "")
            .Add("N")
            .Add(hasPhoto ? "S" : "N")
            .Add(r.Chance(30) ? "S" : "N")
            .Add(info.codMedico)
            .Add(0)
            .Add(r.Chance(70) ? "S" : "N")
            .Add(hasPhoto ? 1 : 0)
            .Add(FormatYmd(lastVisit) + "1042")
            .Add("")
            .Row();

        // 95% of patients get a Guia row, and its RG is formatted as 00.000.000-0.
        if (r.Chance(95)) {
            std::string rg = Digits(r, 2);
            rg += "." + Digits(r, 3);
            rg += "." + Digits(r, 3);
            rg += "-" + Digits(r, 1);
            guia.Add(code)
                .Add(FormatYmd(lastVisit))
                .Add(info.name)
                .Add(info.convenio == 1 ? "" : Digits(r, 16))
                .Add(info.convenio == 1 ? "" : FormatDate(DateTime(g.today.days + r.Between(30, 700))))
                .Add(rg)
                .Add(Cpf(r))
                .Add(r.Chance(70) ? EmailOf(r, info.name) : "")
                .Add(FormatYmd(lastVisit) + " 10:42")
                .Add(info.convenio == 1 ? ""
                     : r.Chance(50)     ? "Enfermaria"
                                        : "Apartamento")
                .Add(r.Below(10))
                .Add(r.Below(5))
                .Add("")
                .Add("")
                .Row();
        }
        if (hasObs) {
            std::string text = r.Pick(observations);
            // Two observations are joined by CRLF, and the same one can be drawn twice.
            obs.Add(code).Add(text + "\r\n" + r.Pick(observations)).Row();
        }
        if (hasReminder) reminder.Add(code).Add(r.Pick(reminders)).Row();
        // The portrait uses the same random source, so its draws fall between this patient's and
        // the next patient's.
        if (hasPhoto) photo.Add(code).AddBlob(MakePortraitJpeg(r, 96, 120)).Row();
        g.patients.push_back(std::move(info));
    }
}

} // namespace orvalis::demo
