/*
 * Writes a fixed chart of accounts and bank accounts, then ledger entries from a year back to
 * sixty days ahead. Recurring bills fall on fixed days of the month, and private receipts on
 * working days are scaled by `g.scale`. `EntryWriter` owns both the `Lancamento` and
 * `Fornecedores` inserters: the listed suppliers get codes 1 and up, and each patient used as a
 * counterpart is added to `Fornecedores` on first use. Whether an entry is paid depends on its due
 * date against `g.today`. A closing set of entries stays open on today and the next days.
 */
#include "Names.h"
#include "OfficeParts.h"

#include <cmath>
#include <set>

namespace orvalis::demo {
namespace {

// `parent` is 0 for a top-level account, and children carry their parent's code.
struct Account {
    int code;
    const char* name;
    const char* type; // P payment, R receipt
    int parent;
    int codMedico;
    // Written as "S" or "N".
    bool archived;
};

// A nested chart with archived and doctor-owned accounts.
const Account kChart[] = {
    {1, "Despesas fixas", "P", 0, 0, false},
    {10, "Aluguel", "P", 1, 0, false},
    {11, "Energia elétrica", "P", 1, 0, false},
    {12, "Água e esgoto", "P", 1, 0, false},
    {13, "Telefone e internet", "P", 1, 0, false},
    {14, "Condomínio", "P", 1, 0, false},
    {2, "Pessoal", "P", 0, 0, false},
    {20, "Salários", "P", 2, 0, false},
    {21, "Encargos sociais", "P", 2, 0, false},
    {3, "Materiais", "P", 0, 0, false},
    {30, "Material médico", "P", 3, 0, false},
    {31, "Material de escritório", "P", 3, 0, false},
    {4, "Impostos", "P", 0, 0, false},
    {40, "ISS", "P", 4, 0, false},
    {5, "Leasing de equipamento", "P", 0, 0, true},
    {50, "Parcelas do ultrassom", "P", 5, 0, true},
    {6, "Despesas Dr. João", "P", 0, 1, false},
    {60, "Congressos", "P", 6, 1, false},
    {61, "Anuidade CRM", "P", 6, 1, false},
    {7, "Consultas", "R", 0, 0, false},
    {70, "Particular", "R", 7, 0, false},
    {71, "Convênios", "R", 7, 0, false},
    {8, "Procedimentos", "R", 0, 0, false},
    {80, "Exames", "R", 8, 0, false},
    {9, "Honorários Dra. Ana", "R", 0, 2, false},
    {90, "Consultas particulares", "R", 9, 2, false},
};

struct Bank {
    int code;
    const char* bank;
    const char* name;
    const char* type;
    int codMedico;
    double balance;
};

const Bank kBanks[] = {
    {1, "Banco do Brasil", "Conta movimento", "B", 0, 48215.37},
    {2, "Itaú", "Aplicação", "B", 0, 120500.00},
    {3, "Caixa", "Caixa da recepção", "C", 0, 812.50},
    {4, "Bradesco", "Conta Dr. João", "B", 1, 15320.90},
    {5, "Santander", "Conta Dra. Ana", "B", 2, 9874.15},
};

// Account rows have 8 columns, the sixth always 0 and the seventh "parent.code": Aluguel gives
// "1.10", the top-level Despesas fixas gives "0.1". Bank rows derive two numbers from the code;
// bank 2 gets "1222" and "28642-2".
void WriteChart(Generation& g) {
    RowInserter account(g.db, "PlanoContas", 8);
    for (const Account& a : kChart)
        account.Add(a.code)
            .Add(a.name)
            .Add(a.type)
            .Add(a.parent)
            .Add(a.codMedico)
            .Add(0)
            .Add(std::to_string(a.parent) + "." + std::to_string(a.code))
            .Add(a.archived ? "S" : "N")
            .Row();
    RowInserter bank(g.db, "ContaBanco", 8);
    for (const Bank& b : kBanks)
        bank.Add(b.code)
            .Add(b.bank)
            .Add(b.name)
            .Add(b.type)
            .Add(b.codMedico)
            .Add(b.balance)
            .Add(std::to_string(1000 + b.code * 111))
            .Add(std::to_string(20000 + b.code * 4321) + "-" + std::to_string(b.code))
            .Row();
}

class EntryWriter {
public:
    explicit EntryWriter(Generation& g)
        : g_(g), entry_(g.db, "Lancamento", 17), supplier_(g.db, "Fornecedores", 4) {
        int code = 0;
        for (const std::string& name : Suppliers()) {
            // Built from the code before it is incremented, so the first supplier gets
            // "10.345.678/0001-10".
            const std::string cnpj = std::to_string(10 + code) + ".345.678/0001-" + std::to_string(10 + code);
            supplier_.Add(++code)
                .Add(name)
                .Add(cnpj)
                .Add(PhoneNumber(g.random, "11", PhoneKind::Landline))
                .Row();
            // Supplier codes go into the set too, so a patient whose code is already there gets no
            // second row.
            counterparts_.insert(code);
        }
    }

    // The entries read suppliers and patients through inner joins on the same code, so every
    // counterpart needs a row in both tables: a patient who pays also stands in Fornecedores.
    int Client(const PatientInfo& p) {
        if (counterparts_.insert(p.code).second) supplier_.Add(p.code).Add(p.name).Add("").Add(p.phone).Row();
        return p.code;
    }

    // account: "parent.child" or the top-level code; amount in reais.
    void Add(DateTime due, const std::string& type, int parent, int child, const std::string& description,
             int counterpart, int plan, int bank, double amount, int codMedico, bool forceOpen) {
        // Writes one 17-column entry: number, issue date (5 to 25 days before due), due date, pay
        // date or NULL, then type, account, counterparts, amounts, document, means and doctor
        // columns. A forced-open entry is never paid and draws no paid chance. Otherwise entries
        // due before today are paid 92 times in 100, the rest 5.
        DemoRandom& r = g_.random;
        const double value = std::round(amount * 100.0) / 100.0;
        const bool dueBefore = due.days < g_.today.days;
        const bool paid = !forceOpen && (dueBefore ? r.Chance(92) : r.Chance(5));
        // Pay day lies 3 days before to 2 days after the due date but never after today. A future
        // entry that is paid therefore gets today as its pay day.
        const DateTime payDay(std::min(due.days + r.Between(-3, 2), g_.today.days));
        const std::string account =
            child == 0 ? std::to_string(parent) : std::to_string(parent) + "." + std::to_string(child);
        static const std::vector<std::string> means = {"PIX", "TED", "Boleto", "Cartão", "Dinheiro"};
        const int docNumber = r.Between(1000, 99999);
        entry_.Add(++next_).Add(FormatIsoDate(DateTime(due.days - r.Between(5, 25)))).Add(FormatIsoDate(due));
        if (paid)
            entry_.Add(FormatIsoDate(payDay));
        else
            entry_.AddNull();
        entry_.Add(type)
            .Add(account)
            .Add(description)
            .Add(counterpart)
            .Add(plan)
            .Add(bank)
            .Add(value)
            .Add(paid ? value : 0.0)
            .Add((type == "P" ? "NF " : "REC ") + std::to_string(docNumber))
            .Add(r.Chance(30) ? "Parcela 1/1" : "")
            .Add(paid ? r.Pick(means) : "")
            .Add(codMedico)
            .Add(type == "P" ? codMedico : 0)
            .Row();
    }

private:
    Generation& g_;
    RowInserter entry_;
    RowInserter supplier_;
    std::set<int> counterparts_;
    int next_ = 0;
};

} // namespace

void WriteFinance(Generation& g) {
    WriteChart(g);
    DemoRandom& r = g.random;
    EntryWriter entries(g);
    const int patients = static_cast<int>(g.patients.size());
    // `g.patients` must not be empty: `Below(0)` returns 0, and index 0 is read.
    auto randomClient = [&]() -> const PatientInfo& {
        return g.patients[static_cast<std::size_t>(r.Below(patients))];
    };

    // A year back and two months ahead, day by day.
    for (int offset = -365; offset <= 60; ++offset) {
        // 426 days in all, from offset -365 to +60.
        const DateTime day(g.today.days + offset);
        const int dayOfMonth = DecodeDate(day).day;
        const int weekday = DayOfWeek(day);
        if (dayOfMonth == 10)
            entries.Add(day, "P", 1, 10, "Aluguel do conjunto 42", 1, 1, 1, 4500.00, 0, false);
        if (dayOfMonth == 15) {
            entries.Add(day, "P", 1, 11, "Conta de energia", 2, 1, 1, 520.0 + r.Below(40000) / 100.0, 0,
                        false);
            entries.Add(day, "P", 1, 12, "Conta de água", 3, 1, 1, 140.0 + r.Below(12000) / 100.0, 0, false);
            entries.Add(day, "P", 4, 40, "ISS do mês", 9, 1, 1, 1800.0 + r.Below(90000) / 100.0, 0, false);
        }
        if (dayOfMonth == 20) entries.Add(day, "P", 1, 13, "Telefone e internet", 4, 1, 1, 329.90, 0, false);
        if (dayOfMonth == 5) {
            entries.Add(day, "P", 1, 14, "Condomínio", 5, 1, 1, 1250.00, 0, false);
            entries.Add(day, "P", 2, 20, "Salário recepção", 11, 1, 1, 2850.00, 0, false);
            entries.Add(day, "P", 2, 21, "FGTS e INSS", 11, 1, 1, 980.40, 0, false);
            entries.Add(day, "P", 5, 50, "Parcela leasing ultrassom", 13, 1, 2, 2100.00, 0, false);
        }
        if (dayOfMonth == 25) {
            const int client = entries.Client(randomClient());
            // Health-plan receipts draw a plan from 2 up; every other entry here uses plan 1.
            const int plan = r.Between(2, g.healthPlanCount);
            entries.Add(day, "R", 7, 71, "Repasse de convênio", client, plan, 1,
                        6000.0 + r.Below(800000) / 100.0, 0, false);
        }
        // About half of the days with weekday 4 get a medical-material bill.
        if (weekday == 4 && r.Chance(50))
            entries.Add(day, "P", 3, 30, "Material médico", 6, 1, 1, 200.0 + r.Below(60000) / 100.0, 0,
                        false);
        if (weekday == 2 && r.Chance(25))
            entries.Add(day, "P", 3, 31, "Material de escritório", 7, 1, 3, 50.0 + r.Below(20000) / 100.0, 0,
                        false);
        // Only on the first day of months 1, 4, 7 and 10.
        if (dayOfMonth == 1 && DecodeDate(day).month % 3 == 1)
            entries.Add(day, "P", 6, 60, "Inscrição em congresso", 18, 1, 4, 1450.00, 1, false);
        // Only on the 31st of month 3.
        if (dayOfMonth == 31 && DecodeDate(day).month == 3)
            entries.Add(day, "P", 6, 61, "Anuidade CRM", 18, 1, 4, 780.00, 1, false);
        // Weekdays 1 and 7 get no daily receipts.
        if (weekday != 1 && weekday != 7) {
            // With `g.scale` 2, between 4 and 10 receipts a day.
            const int receipts = r.Between(2, 5) * g.scale;
            for (int i = 0; i < receipts; ++i) {
                const PatientInfo& p = randomClient();
                const bool exam = r.Chance(25);
                // One in four receipts is an exam on account 8.80 at 180.00; the rest are
                // consultations on 7.70 at 350.00. Seven in ten go to bank 1, the rest to bank 3.
                entries.Add(day, "R", exam ? 8 : 7, exam ? 80 : 70,
                            exam ? "Exame particular" : "Consulta particular", entries.Client(p), 1,
                            r.Chance(70) ? 1 : 3, exam ? 180.0 : 350.0, 0, false);
            }
            // On weekdays 2 and 4 a receipt for doctor code 2 goes to bank 5.
            if (weekday == 2 || weekday == 4)
                entries.Add(day, "R", 9, 90, "Consulta particular Dra. Ana", entries.Client(randomClient()),
                            1, 5, 400.0, 2, false);
        }
    }

    // What the finance window announces: open entries due today and on the next working day.
    for (const DateTime day : {g.today, DateTime(g.today.days + 1), NextWorkingDay(g.today)}) {
        // Three forced-open entries per day. When tomorrow is also the next working day, that day
        // gets two sets.
        entries.Add(day, "P", 3, 30, "Fornecedor de luvas e seringas", 15, 1, 1, 436.80, 0, true);
        entries.Add(day, "R", 7, 70, "Consulta particular a receber", entries.Client(randomClient()), 1, 1,
                    350.0, 0, true);
        entries.Add(day, "P", 6, 60, "Hotel do congresso", 18, 1, 4, 1290.00, 1, true);
    }
}

} // namespace orvalis::demo
