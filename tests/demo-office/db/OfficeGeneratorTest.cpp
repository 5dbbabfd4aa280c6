/*
 * Builds demo office SQLite databases with CreateOfficeDatabase and reads them back through a
 * small read-only SQLite wrapper. One database made from seed 7 on a Friday is shared by the
 * suite, while tests needing another seed, day or time generate their own temporary files and
 * delete them. The tests check that equal seeds give equal content, that an existing file is
 * refused, that each client SQL text finds rows, that phonetic keys match names, that counted
 * facts the views rely on hold, and how the chosen day and minute shape bookings and the waiting
 * list.
 */
#include "OfficeGenerator.h"

#include "core/Cp1252.h"
#include "core/Fonema.h"
#include "core/Utf8Path.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvalis::demo {
namespace {

namespace fs = std::filesystem;

// A Friday, so that tomorrow (Saturday) and the next working day (Monday) differ.
constexpr const char* kToday = "2024-03-08";
// Both are worked out by hand from kToday, and several queries below write 2024-03-08 literally,
// so changing the day means changing all of them together.
constexpr const char* kTomorrow = "2024-03-09";
constexpr const char* kNextWorkingDay = "2024-03-11";

// The process id and tag keep concurrent runs and tests on separate files; the old file is removed
// first because generation refuses an existing one. The last option is the scale.
fs::path Generate(unsigned seed, const std::string& tag, DateTime today = EncodeDate(2024, 3, 8)) {
    const fs::path path =
        fs::temp_directory_path() / ("orvalis-office-" + std::to_string(getpid()) + "-" + tag + ".db");
    fs::remove(path);
    CreateOfficeDatabase(Utf8FromPath(path), {seed, today, 1});
    return path;
}

// Owns one read-only SQLite connection for the life of the object and closes it in the destructor.
class Db {
public:
    explicit Db(const fs::path& path) {
        // SQLite takes UTF-8 file names on every system.
        if (sqlite3_open_v2(Utf8FromPath(path).c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.string());
    }
    ~Db() { sqlite3_close(db_); }
    // Copying would give two objects the same handle, and both destructors would close it.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Every row as text values; an SQL error fails the calling test with SQLite's message.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* stmt = nullptr;
        // A preparation error is reported as a test failure and yields no rows, so the caller goes
        // on with an empty result.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in: " << sql;
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // A NULL column becomes an empty string; the byte count is used so text containing
                // zero bytes is kept whole.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(
                    text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))
                         : std::string());
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    // Gives the first column of the first row, or an empty string when the query returns nothing.
    std::string Value(const std::string& sql) const {
        const auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
    }

    // The leading "0" makes an empty result count as 0, while "12" becomes "012", still 12.
    long long Count(const std::string& sql) const { return std::stoll("0" + Value(sql)); }

    // FNV-1a over every table (by name) and every row (by rowid), types and bytes included.
    std::uint64_t ContentHash() const {
        // The standard 64-bit FNV-1a offset basis and prime: XOR each byte in, then multiply.
        std::uint64_t hash = 1469598103934665603ULL;
        auto feed = [&hash](const void* data, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) {
                hash ^= static_cast<const unsigned char*>(data)[i];
                hash *= 1099511628211ULL;
            }
        };
        // Table names are sorted and rows taken by rowid, so the same content always feeds bytes
        // in the same order.
        for (const auto& table : Rows("select name from sqlite_master where type='table' order by name")) {
            feed(table[0].data(), table[0].size());
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db_, ("select * from " + table[0] + " order by rowid").c_str(), -1, &stmt,
                               nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const int type = sqlite3_column_type(stmt, c);
                    // The column type goes in before the bytes, so values whose bytes agree but
                    // whose types differ still change the hash; NULL feeds its type and no bytes.
                    feed(&type, sizeof type);
                    const void* bytes = sqlite3_column_blob(stmt, c);
                    feed(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
                }
            }
            sqlite3_finalize(stmt);
        }
        return hash;
    }

private:
    sqlite3* db_ = nullptr;
};

class OfficeGenerator : public testing::Test {
protected:
    // Built once for the whole suite; gtest calls these static hooks, so the shared objects are
    // held through static pointers.
    static void SetUpTestSuite() {
        path_ = new fs::path(Generate(7, "main"));
        db_ = new Db(*path_);
    }
    static void TearDownTestSuite() {
        // The connection is closed before its file is removed.
        delete db_;
        fs::remove(*path_);
        delete path_;
    }
    static fs::path* path_;
    static Db* db_;
};

fs::path* OfficeGenerator::path_ = nullptr;
Db* OfficeGenerator::db_ = nullptr;

TEST_F(OfficeGenerator, SameSeedGivesTheSameOfficeAndAnotherSeedAnother) {
    const fs::path same = Generate(7, "same");
    const fs::path other = Generate(8, "other");
    const std::uint64_t hash = db_->ContentHash();
    EXPECT_EQ(Db(same).ContentHash(), hash);
    // Seed 8 must change at least one byte somewhere, so the two hashes differ.
    EXPECT_NE(Db(other).ContentHash(), hash);
    fs::remove(same);
    fs::remove(other);
}

TEST_F(OfficeGenerator, RefusesAnExistingFile) {
    // The suite's database file already exists, so creating it again must throw.
    EXPECT_THROW(CreateOfficeDatabase(path_->string(), {1, EncodeDate(2024, 3, 8), 1}), std::runtime_error);
}

// The client's SQL texts, with the dialect changes the service makes written out by hand: "*" as "%",
// dates as yyyy-mm-dd, quotes around a bare user name, and columns that several joined tables share
// qualified with the first table. {NAME} stands for a value looked up in the office first.
TEST_F(OfficeGenerator, EveryClientQueryFindsRows) {
    // The phonetic key is made in CP1252 and stored as UTF-8, so it is converted to match the
    // column; between KEY and KEY followed by Z selects names whose key starts with it.
    const std::string mariaKey = Cp1252ToUtf8(GerarFonetica("Maria"));
    // Each placeholder takes a value from a row already in the office, so queries filtered by
    // patient or date point at rows that exist.
    const std::map<std::string, std::string> values = {
        {"{KEY}", mariaKey},
        {"{GUIA}", db_->Value("select min(CodPaciente) from Guia")},
        {"{VISITED}", db_->Value("select min(CodPaciente) from Consulta")},
        {"{OBS}", db_->Value("select min(CodPaciente) from Obs")},
        {"{LEMBRETE}", db_->Value("select min(CodPaciente) from Lembrete")},
        {"{HIST}", db_->Value("select min(CodPaciente) from Historico")},
        {"{HISTDOC}", db_->Value("select CodMedico from Historico order by CodPaciente limit 1")},
        {"{TXT}", db_->Value("select CodPaciente from TxtPaci order by rowid limit 1")},
        {"{TXTDATE}", db_->Value("select DataConsulta from TxtPaci order by rowid limit 1")},
        {"{TXTATTR}", db_->Value("select Atributo from TxtPaci order by rowid limit 1")},
    };
    const std::string entries =
        "Select DocPgto,Documento1,Documento2,DtLancamento,DtVencimento,DtPgto,Tipolancamento,Conta,"
        "CodMedicoDespesa,Descricao,CodBancoConta,ValorDouble,ValorPagoDouble,Paciente.Nome,"
        "Fornecedores.NomeFornecedor,Convenio.NomeConvenio from Lancamento join paciente on "
        "lancamento.codfornecedorcliente=paciente.codpaciente  join Fornecedores on "
        "Lancamento.CodFornecedorCliente=Fornecedores.CodFornecedor  join Convenio on "
        "Lancamento.CodCategoria=Convenio.CodConvenio where Lancamento.CodMedico=";
    std::vector<std::string> queries = {
        "Select * from CONFIGURACAO",
        "Select * from USUARIO",
        "Select * from LISTAAGENDA",
        "Select * from Mensagem where Destino='DRJOAO'",
        "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where NomeFonetico between "
        "'{KEY}' and '{KEY}Z'",
        "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where NomeFonetico between "
        "'{KEY}' and '{KEY}Z' and CodMedico=1",
        "Select Nome,CodPaciente,MesDiaNascimento,AnoNascimento,Mae from paciente where CodPaciente=007",
        "Select Paciente.*,Convenio.NomeConvenio from paciente left outer join convenio on "
        "paciente.codconvenio=convenio.codconvenio where CodPaciente=7",
        "Select * from guia where CodPaciente={GUIA}",
        "Select "
        "DataConsulta,HoraConsulta,Convenio,DeveGuia,CodMedico,convenio.nomeconvenio,Atendente,TipoConsulta "
        "from consulta join convenio on consulta.convenio=convenio.codconvenio where CodPaciente={VISITED}",
        "Select * from Obs where codpaciente={OBS}",
        "Select * from Lembrete where codpaciente={LEMBRETE}",
        "Select * from historico where CodPaciente={HIST}",
        "Select * from historico where CodPaciente={HIST} and CodMedico={HISTDOC}",
        "Select * from txtPaci where codpaciente={TXT} and DataConsulta='{TXTDATE}' and Atributo='{TXTATTR}'",
        "Select "
        "DataConsulta,consulta.CodPaciente,consulta.CodMedico,TipoConsulta,DeveGuia,Atendente,Paciente.Nome,"
        "Convenio.NomeConvenio from Consulta left outer join paciente on "
        "consulta.codpaciente=paciente.codpaciente "
        "left outer join convenio on consulta.convenio=convenio.codconvenio where dataconsulta='2024-03-08'",
        "Select CodConvenio,NomeConvenio from Convenio",
        "Select * from Medicamento",
        "Select * from InfoMedicamento",
        "Select * from Medicamento_DRJOAO",
        "Select * from InfoMedicamento_DRJOAO",
        "Select CodTelefone as Código,Nome,Fone,Cidade from Telefone where Nome like 'MARIA%'",
        "Select CodTelefone as Código,Nome,Fone,Cidade from Telefone_RECEPCAO where Nome like '%'",
        "Select * from Telefone where codtelefone=1",
        "Select * from PlanoContas",
        "Select * from ContaBanco",
        entries +
            "0 and TipoLancamento='P' and dtvencimento >= '2024-03-08' and dtvencimento <= '2024-03-11'",
        entries +
            "0 and TipoLancamento='R' and dtvencimento >= '2024-03-08' and dtvencimento <= '2024-03-11'",
        entries +
            "1 and TipoLancamento='P' and dtvencimento >= '2024-03-08' and dtvencimento <= '2024-03-11'",
        entries +
            "0 and TipoLancamento='P' and dtvencimento >= '2024-03-01' and dtvencimento <= '2024-03-31'",
        entries + "0 and dtpgto >= '2024-03-01' and dtpgto <= '2024-03-08'",
        entries + "2 and dtpgto >= '2024-02-01' and dtpgto <= '2024-03-08'",
        "Select * from ListaEspera where Data='2024-03-08'",
    };
    // One AGENDA_ table per agenda name, each joined to Convenio for today's bookings.
    for (const char* agenda : {"DRJOAO", "DRAANA", "CLINICA1", "EXAMES", "RETORNO", "SALA4"}) {
        const std::string table = std::string("AGENDA_") + agenda;
        queries.push_back("Select Hora,CodPaciente,NomePaciente,Observacao,Telefone,Tipo,Atendente,TemFicha,"
                          "pacienteconfirmado,efetivada,convenio.nomeconvenio from " +
                          table + " left outer join convenio on " + table +
                          ".convenio=convenio.codconvenio where Data='2024-03-08'");
    }
    // The query is copied so the list keeps its placeholders, and each placeholder is searched
    // again from the start until none is left, since {KEY} appears twice.
    for (std::string sql : queries) {
        for (const auto& [name, value] : values)
            for (std::size_t at = sql.find(name); at != std::string::npos; at = sql.find(name))
                sql.replace(at, name.size(), value);
        EXPECT_FALSE(db_->Rows(sql).empty()) << sql;
    }
}

TEST_F(OfficeGenerator, EveryPhoneticKeyIsTheKeyOfTheName) {
    const auto rows = db_->Rows("select CodPaciente, Nome, NomeFonetico from Paciente");
    ASSERT_GE(rows.size(), 2000u);
    int wrong = 0;
    for (const auto& row : rows) {
        // The stored name is turned back into CP1252, keyed, and the key converted to UTF-8 again;
        // only the first five mismatches are reported, but all are counted.
        if (row[2] != Cp1252ToUtf8(GerarFonetica(Utf8ToCp1252(row[1]))) && ++wrong <= 5)
            ADD_FAILURE() << "patient " << row[0] << " " << row[1] << " has key " << row[2];
    }
    EXPECT_EQ(wrong, 0);
}

// One counted property of the office: a label, an SQL count, and the allowed range.
struct Fact {
    const char* what;
    std::string countSql;
    long long atLeast;
    // Facts with 0, 0 demand a count of exactly zero.
    long long atMost = -1; // -1: no upper bound
};

TEST_F(OfficeGenerator, TheOfficeHoldsEveryCaseTheViewsDraw) {
    // Today's date already in quotes, ready to append to a comparison.
    const std::string today = std::string("'") + kToday + "'";
    const std::string book = "AGENDA_DRJOAO where Data=" + today;
    // Bookings for tomorrow joined to the patient's phone; each fact appends a LIKE pattern in
    // which _ stands for exactly one character.
    const std::string tomorrowPhones =
        std::string("select count(*) from AGENDA_DRJOAO a join Paciente p on a.CodPaciente=p.CodPaciente "
                    "where a.Data='") +
        kTomorrow + "' and ";
    // Unpaid entries falling due on the date appended after it.
    const std::string openDue = "select count(*) from Lancamento where DtPgto is null and DtVencimento=";
    const std::vector<Fact> facts = {
        {"patients", "select count(*) from Paciente", 2000},
        {"agendas", "select count(*) from LISTAAGENDA", 4},
        {"distinct schedules",
         "select count(distinct "
         "DiasTrabalho||InicioManha||FimManha||IntervaloManha||InicioTarde||IntervaloTarde||"
         "InicioNoite||Domingo||Segunda||Terca||Quarta||Quinta||Sexta||Sabado) from LISTAAGENDA",
         4},
        {"privacy codes 0 1 2 3 5 -1 and one for nobody",
         "select count(distinct AgendaParticular) from LISTAAGENDA where AgendaParticular in "
         "('0','1','2','3','5','-1','4')",
         7},
        {"a night period",
         "select count(*) from LISTAAGENDA where InicioNoite<>'' or Quarta like '%/18:00/%'", 1},
        {"weekday overrides", "select count(*) from LISTAAGENDA where Segunda||Quarta||Sexta||Sabado<>''", 3},
        {"morning untimed", "select count(*) from " + book + " and Hora='MM:MM'", 1},
        {"afternoon untimed", "select count(*) from " + book + " and Hora='TT:TT'", 1},
        {"between slots", "select count(*) from " + book + " and Hora='08:10'", 1},
        {"before and after the slots", "select count(*) from " + book + " and Hora in ('07:00','19:00')", 2},
        {"blocks", "select count(*) from " + book + " and NomePaciente like 'XXXX%'", 1},
        {"every status letter",
         "select count(distinct Efetivada) from " + book +
             " and Efetivada in "
             "('X','C','M','D','T')",
         5},
        {"a booking without a record",
         "select count(*) from " + book + " and TemFicha=0 and NomePaciente not like 'XXXX%'", 1},
        {"first booked day", "select count(*) from AGENDA_CLINICA1 where Data='2024-03-01'", 1},
        {"last booked day", "select count(*) from AGENDA_CLINICA1 where Data='2024-03-22'", 1},
        {"nothing outside the range",
         "select count(*) from AGENDA_CLINICA1 where Data<'2024-03-01' or Data>'2024-03-22'", 0, 0},
        {"mobile phones for reminders", tomorrowPhones + "p.Fone like '(__)9____-____'", 1},
        {"landlines for reminders", tomorrowPhones + "p.Fone like '(__) ____-____'", 1},
        {"missing phones for reminders", tomorrowPhones + "p.Fone=''", 1},
        {"open payments due today", openDue + today + " and TipoLancamento='P'", 1},
        {"open receipts due today", openDue + today + " and TipoLancamento='R'", 1},
        {"open entries due tomorrow", openDue + "'" + kTomorrow + "'", 1},
        {"open entries due the next working day", openDue + "'" + kNextWorkingDay + "'", 2},
        {"a year of entries", "select count(distinct substr(DtVencimento,1,7)) from Lancamento", 12},
        {"nested accounts", "select count(*) from PlanoContas where Pai<>0", 1},
        {"archived accounts", "select count(*) from PlanoContas where ArquivoMorto='S'", 1},
        {"doctor-owned accounts", "select count(*) from PlanoContas where CodMedico<>0", 1},
        {"payment and receipt accounts", "select count(distinct TipoConta) from PlanoContas", 2},
        {"photos", "select count(*) from FotoPaciente", 1},
        {"photos that are not JPEG",
         "select count(*) from FotoPaciente where hex(substr(Foto,1,3))<>'FFD8FF'", 0, 0},
        {"photo marks without a photo",
         "select count(*) from Paciente where TemFoto='S' and CodPaciente not in (select CodPaciente from "
         "FotoPaciente)",
         0, 0},
        {"history headings", "select count(*) from Historico where Atributo like '@%'", 1},
        {"indented attributes", "select count(*) from Historico where Atributo like '##%'", 1},
        {"grid tables",
         "select count(*) from Historico where instr(Observacao,'G')>0 and Historico like '#GRID#%'", 1},
        {"attached texts without their text",
         "select count(*) from Historico h where instr(h.Observacao,'t')>0 and not exists (select 1 from "
         "TxtPaci t "
         "where t.CodPaciente=h.CodPaciente and replace(t.Atributo,' "
         "','')=replace(replace(h.Atributo,'#',''),' ','')"
         " and replace(t.DataConsulta,'-','')=h.DataConsulta)",
         0, 0},
        {"image series",
         "select count(*) from Historico where instr(upper(Observacao),'I')>0 and instr(Historico,'%%')>0",
         1},
        {"image files named in the history but missing",
         "select count(*) from Historico where instr(upper(Observacao),'I')>0 and substr(Historico,"
         "instr(Historico,'%%')+2,10) not in (select NomeArquivo from Imagem)",
         0, 0},
        {"waiting lists", "select count(distinct Medico) from ListaEspera where Data=" + today, 3},
        {"visits today", "select count(*) from Consulta where DataConsulta=" + today, 1},
        {"messages of today", "select count(*) from Mensagem where DataEnvio='20240308'", 1},
        {"phone books per user", "select count(*) from Telefone_ESTAGIO", 1},
        {"names and phones that fit the record's fields",
         "select count(*) from Paciente where length(Nome)>50 or length(Fone)>14 or length(Pai)>30 or "
         "length(Mae)>30 or length(Conjuge)>40",
         0, 0},
        {"offices", "select count(*) from RelayOffice", 7},
        {"office whose agent is stopped", "select count(*) from RelayOffice where AgenteAtivo=0", 1},
        {"blocked office", "select count(*) from RelayOffice where MsgBloqueio<>''", 1},
        {"slow office", "select count(*) from RelayOffice where AtrasoSegundos>0", 1},
        {"office of kind 2", "select count(*) from RelayOffice where TipoCliente=2", 1},
        {"office naming its agendas",
         "select count(*) from RelayOffice where TipoTarvik=0 and ListaUsuarios<>''", 1},
        {"office not sharing records",
         "select count(*) from RelayOfficeConfig where Atributo='CompartilhaFicha' and Valor<>'-1'", 1},
        {"users with permission markers", "select count(*) from USUARIO where Permissoes<>''", 1},
        {"administrators, doctors and others", "select count(distinct Administrador||Medico) from USUARIO",
         3},
    };
    // Every fact gets a lower bound; only those with a non-negative atMost are also checked from
    // above.
    for (const Fact& fact : facts) {
        const long long count = db_->Count(fact.countSql);
        EXPECT_GE(count, fact.atLeast) << fact.what << ": " << fact.countSql;
        if (fact.atMost >= 0) {
            EXPECT_LE(count, fact.atMost) << fact.what << ": " << fact.countSql;
        }
    }
}

// On a Saturday the first agenda works mornings only, fewer slots than the day's showcase needs.
TEST_F(OfficeGenerator, AShortDayStillShowsEveryStatusLetter) {
    // Same seed, but today is Saturday 2024-03-09.
    const fs::path saturday = Generate(7, "saturday", EncodeDate(2024, 3, 9));
    const std::string book = "AGENDA_DRJOAO where Data='2024-03-09'";
    {
        const Db db(saturday);
        // All five status letters still appear on the short day.
        EXPECT_EQ(db.Count("select count(distinct Efetivada) from " + book +
                           " and Efetivada in ('X','C','M','D','T')"),
                  5);
        // HH:MM texts compare correctly as strings, so no booking falls after noon and before
        // 19:00.
        EXPECT_EQ(db.Count("select count(*) from " + book + " and Hora>'12:00' and Hora<'19:00'"), 0);
    }
    fs::remove(saturday);
}

// Today's waiting list arrived before the demo's time: every row shows a real wait once the client starts,
// early in the day as well as late.
TEST_F(OfficeGenerator, WaitingListArrivalsComeBeforeTheDemosTime) {
    const std::vector<std::pair<int, std::string>> cases = {
        {8 * 60 + 15, "08:15"}, {16 * 60, "16:00"}, {20, "00:20"}};
    for (const auto& [minute, time] : cases) {
        SCOPED_TRACE(time);
        const fs::path path =
            fs::temp_directory_path() / ("orvalis-office-" + std::to_string(getpid()) + "-espera.db");
        fs::remove(path);
        CreateOfficeDatabase(path.string(),
                             {.seed = 7, .today = EncodeDate(2024, 3, 8), .scale = 1, .minuteOfDay = minute});
        {
            const Db db(path);
            const std::string today = std::string("ListaEspera where Data='") + kToday + "'";
            ASSERT_GT(db.Count("select count(*) from " + today), 10);
            // No arrival at or after the demo's time, compared as HH:MM text.
            EXPECT_EQ(db.Count("select count(*) from " + today + " and Hora >= '" + time + "'"), 0);
            // Every time is five characters long, which the text comparison above relies on.
            EXPECT_EQ(db.Count("select count(*) from " + today + " and length(Hora) <> 5"), 0);
            // Spread over the hours before, not all just arrived.
            if (minute > 60) {
                // Only 08:15 and 16:00 are over an hour into the day, so only those cases must
                // show more than one arrival time.
                EXPECT_GT(db.Value("select max(Hora) from " + today),
                          db.Value("select min(Hora) from " + today));
            }
        }
        fs::remove(path);
    }
}

} // namespace
} // namespace orvalis::demo
