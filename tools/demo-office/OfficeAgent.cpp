/*
 * Answers the relay's operations against one office database through OfficeDatabase. Each read
 * takes a pooled Reader for the length of the call, and the two message writes take the single
 * writer lock. Agenda and waiting-list queries are built from the tables and columns the office
 * really has, found with tableName and columnsOf, and names are compared without letter case.
 * Answer text comes from WriteResultTable, bounded by maxAnswerBytes_. Failures the user should
 * see become OfficeError with a Portuguese message.
 */
#include "OfficeAgent.h"

#include "ClientSql.h"
#include "OfficeError.h"
#include "PasswordHash.h"
#include "ResultTableWriter.h"
#include "core/ConversionError.h"
#include "core/DateTime.h"

#include <algorithm>
#include <cctype>
#include <sqlite3.h>

namespace orvalis::demo {
namespace {

// Works byte by byte through std::toupper; every column, list and user name comparison in this
// file goes through it.
std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// Splits on commas and drops blank pieces, so "a, ,b," gives {"a","b"}. The loop runs while start
// <= size so that the piece after the last comma is read. A find that returns npos is clamped to
// size, and start then passes size, which ends the loop.
std::vector<std::string> SplitNames(std::string_view list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (std::string name = Trimmed(list.substr(start, comma - start)); !name.empty())
            names.push_back(std::move(name));
        start = comma + 1;
    }
    return names;
}

// Linear, case-insensitive membership test; each call upper-cases every entry again.
bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return UpperAscii(n) == UpperAscii(name); });
}

// Wraps an identifier in double quotes and doubles any inner quote, so a table named a"b becomes
// "a""b" in the SQL.
std::string QuotedName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

std::string IsoDate(std::string_view dmy) {
    try {
        return FormatIsoDate(ParseDate(dmy));
    } catch (const ConversionError&) {
        throw OfficeError("Data inválida: '" + std::string(dmy) + "' (use dd/mm/aaaa)");
    }
}

// The office keeps message dates as yyyymmdd text.
std::string YmdDate(std::string_view dmy) {
    try {
        return FormatYmd(ParseDate(dmy));
    } catch (const ConversionError&) {
        throw OfficeError("Data inválida: '" + std::string(dmy) + "' (use dd/mm/aaaa)");
    }
}

// Appends the rows of `more` (result table text) under the rows of `all`.
void AppendRows(std::string& all, const std::string& more) {
    // The first table is taken whole with its header. Later ones lose everything up to and
    // including their first CRLF, so only the first header stays. Text without a CRLF adds
    // nothing.
    if (all.empty()) {
        all = more;
        return;
    }
    const std::size_t headerEnd = more.find("\r\n");
    if (headerEnd != std::string::npos) all.append(more, headerEnd + 2);
}

} // namespace

std::string UserRow::text(std::string_view column) const {
    const auto found = values.find(UpperAscii(column));
    return found == values.end() ? std::string() : found->second;
}

bool UserRow::flag(std::string_view column) const {
    // A trimmed, upper-cased value of 1, -1, S, TRUE or T counts as set; anything else is false,
    // including a missing column, which reads as "".
    const std::string value = UpperAscii(Trimmed(text(column)));
    return value == "1" || value == "-1" || value == "S" || value == "TRUE" || value == "T";
}

int UserRow::number(std::string_view column) const {
    try {
        // Missing, empty or non-numeric text gives 0. stoi reads a leading number, so "12abc"
        // gives 12.
        return std::stoi(text(column));
    } catch (const std::exception&) {
        return 0;
    }
}

bool UserRow::has(std::string_view column) const {
    return values.contains(UpperAscii(column));
}

OfficeAgent::OfficeAgent(OfficeDatabase& database, std::size_t maxAnswerBytes)
    : database_(database), maxAnswerBytes_(maxAnswerBytes) {}

std::optional<RelayOfficeRow> OfficeAgent::office(std::string_view ns) {
    auto r = database_.reader();
    Statement find(r.db(), "SELECT NS, NomeCliente, TipoCliente, TipoTarvik, ListaUsuarios, AgenteAtivo, "
                           "MsgBloqueio, AtrasoSegundos FROM RelayOffice WHERE NS = ?1 COLLATE NOCASE");
    find.bind(1, Trimmed(ns));
    if (!find.step()) return std::nullopt;
    RelayOfficeRow row;
    row.NS = find.text(0);
    row.NomeCliente = find.text(1);
    row.TipoCliente = static_cast<int>(find.integer(2));
    row.TipoTarvik = static_cast<int>(find.integer(3));
    row.ListaUsuarios = find.text(4);
    // A NULL AgenteAtivo counts as active; only a stored 0 turns the agent off.
    row.AgenteAtivo = find.isNull(5) || find.integer(5) != 0;
    row.MsgBloqueio = Trimmed(find.text(6));
    // A negative stored delay is clamped to zero.
    row.AtrasoSegundos = std::max(0.0, find.number(7));
    return row;
}

std::vector<UserRow> OfficeAgent::users() {
    auto r = database_.reader();
    Statement all(r.db(), "SELECT * FROM USUARIO ORDER BY Codigo");
    std::vector<UserRow> rows;
    const int columns = sqlite3_column_count(all.get());
    // Every column of every row is read as text under its upper-cased name, so UserRow lookups
    // ignore case. SELECT * brings along whatever extra columns the office has.
    while (all.step()) {
        UserRow row;
        for (int c = 0; c < columns; ++c)
            row.values[UpperAscii(sqlite3_column_name(all.get(), c))] = all.text(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<UserRow> OfficeAgent::user(std::string_view codigo) {
    const std::string wanted = UpperAscii(Trimmed(codigo));
    // Reads all users and compares trimmed, upper-cased codes, so " ab " finds AB; the cost grows
    // with the size of the table.
    for (UserRow& row : users())
        if (UpperAscii(Trimmed(row.text("Codigo"))) == wanted) return std::move(row);
    return std::nullopt;
}

bool OfficeAgent::passwordMatches(std::string_view codigo, std::string_view senha) {
    auto r = database_.reader();
    Statement kept(r.db(), "SELECT Sal, Hash FROM RelayPassword WHERE Codigo = ?1");
    kept.bind(1, codigo);
    // A code with no RelayPassword row never matches.
    return kept.step() && PasswordMatches(senha, kept.text(0), kept.text(1));
}

std::string OfficeAgent::configValue(std::string_view ns, std::string_view atributo) {
    auto r = database_.reader();
    Statement find(r.db(),
                   "SELECT Valor FROM RelayOfficeConfig WHERE NS = ?1 COLLATE NOCASE AND Atributo = ?2 "
                   "COLLATE NOCASE UNION ALL SELECT Valor FROM CONFIGURACAO WHERE Atributo = ?2 "
                   "COLLATE NOCASE");
    // ?2 serves both branches of the UNION ALL. Only the first row is read, and the
    // RelayOfficeConfig branch is listed first.
    find.bind(1, ns).bind(2, atributo);
    return find.step() ? find.text(0) : std::string();
}

AgentAnswer OfficeAgent::runTask(std::string_view ns, std::string_view tipoComando, std::string_view comando,
                                 Deadline deadline) {
    // The command kind is matched trimmed and without letter case.
    const std::string kind = UpperAscii(Trimmed(tipoComando));
    if (kind == "SQL") {
        // TranslateClientSql either refuses, which is raised here with its reason, or gives SQLite
        // text that clientQuery prepares under the client rules.
        auto translated = TranslateClientSql(comando);
        if (const auto* refusal = std::get_if<SqlRefusal>(&translated)) throw OfficeError(refusal->reason);
        return {database_.reader().clientQuery(std::get<std::string>(translated), deadline, maxAnswerBytes_)};
    }
    if (kind == "TABELA") {
        const std::optional<std::string> table = database_.tableName(Trimmed(comando));
        // Relay tables are refused with the same message as an unknown table.
        if (!table || IsRelayTable(*table))
            throw OfficeError("Tabela desconhecida no consultório: " + std::string(comando));
        auto r = database_.reader();
        const auto all = r.prepare("SELECT * FROM " + QuotedName(*table), deadline);
        // Every table except CONFIGURACAO is sent as stored.
        if (UpperAscii(*table) != "CONFIGURACAO") return {WriteResultTable(all->get(), maxAnswerBytes_)};

        // The office's own settings replace the shared ones of the same attribute.
        std::map<std::string, std::string> overrides;
        Statement own(r.db(), "SELECT Atributo, Valor FROM RelayOfficeConfig WHERE NS = ?1 COLLATE NOCASE");
        own.bind(1, ns);
        while (own.step())
            overrides[UpperAscii(own.text(0))] = own.text(1);
        // Column positions are found by name. -1 means the column is absent, and then the callback
        // changes nothing.
        int atributo = -1, valor = -1;
        for (int c = 0; c < sqlite3_column_count(all->get()); ++c) {
            const std::string name = UpperAscii(sqlite3_column_name(all->get(), c));
            if (name == "ATRIBUTO") atributo = c;
            if (name == "VALOR") valor = c;
        }
        return {WriteResultTable(
            all->get(), maxAnswerBytes_, [&](sqlite3_stmt* row, int column) -> std::optional<std::string> {
                // Runs for each cell. Only the Valor cell of a row whose Atributo has an office
                // override is replaced: Atributo x with an override of y shows y.
                if (column != valor || atributo < 0) return std::nullopt;
                const auto* key = sqlite3_column_text(row, atributo);
                const auto found = overrides.find(UpperAscii(key ? reinterpret_cast<const char*>(key) : ""));
                if (found == overrides.end()) return std::nullopt;
                return found->second;
            })};
    }
    if (kind == "IMAGEM") {
        auto r = database_.reader();
        Statement file(r.db(), "SELECT Conteudo FROM Imagem WHERE NomeArquivo = ?1 COLLATE NOCASE");
        file.bind(1, Trimmed(comando));
        if (!file.step()) throw OfficeError("Arquivo não encontrado no consultório: " + std::string(comando));
        // The content goes out as raw bytes (bytes = true), not as a result table.
        return {file.text(0), true};
    }
    throw OfficeError("Tipo de comando desconhecido: " + std::string(tipoComando));
}

std::string OfficeAgent::userDetail(std::string_view codigo, Deadline deadline) {
    auto r = database_.reader();
    // prepare sets the deadline on the connection before WriteResultTable steps the row.
    const auto row = r.prepare("SELECT * FROM USUARIO WHERE Codigo = ?1 COLLATE NOCASE", deadline);
    sqlite3_bind_text(row->get(), 1, codigo.data(), static_cast<int>(codigo.size()), SQLITE_TRANSIENT);
    return WriteResultTable(row->get(), maxAnswerBytes_);
}

std::vector<std::string> OfficeAgent::agendas(const RelayOfficeRow& office) {
    auto r = database_.reader();
    Statement all(r.db(), "SELECT NomeAgenda FROM LISTAAGENDA ORDER BY NomeAgenda");
    const std::vector<std::string> allowed = SplitNames(office.ListaUsuarios);
    std::vector<std::string> names;
    while (all.step()) {
        std::string name = Trimmed(all.text(0));
        // With TipoTarvik 1 every named agenda is shown; otherwise only names also listed in the
        // office's ListaUsuarios, compared without case.
        if (!name.empty() && (office.TipoTarvik == 1 || Contains(allowed, name)))
            names.push_back(std::move(name));
    }
    return names;
}

std::string OfficeAgent::appointmentsForSms(const RelayOfficeRow& office, std::string_view nomesAgenda,
                                            std::string_view dtInicial, std::string_view dtFinal,
                                            Deadline deadline) {
    // Both dates are converted before any query, so a bad date fails with the dd/mm/aaaa hint and
    // returns no rows.
    const std::string from = IsoDate(dtInicial);
    const std::string to = IsoDate(dtFinal);
    const std::vector<std::string> visible = agendas(office);
    std::vector<std::string> wanted = SplitNames(nomesAgenda);
    // An empty request means every agenda visible to the office.
    if (wanted.empty()) wanted = visible;
    // The patient's second phone, when the agenda row carries none of its own.
    const std::vector<std::string> patientColumns = database_.columnsOf("Paciente");
    // Takes the first of these two columns that Paciente has; if it has neither, the name is empty
    // and no patient join is made.
    const std::string phone2 = Contains(patientColumns, "Telefone2")       ? "Telefone2"
                               : Contains(patientColumns, "FoneAdicional") ? "FoneAdicional"
                                                                           : "";

    std::string all;
    for (const std::string& name : wanted) {
        // Agendas the office cannot see, or that have no AGENDA_ table, are skipped without error.
        if (!Contains(visible, name)) continue;
        const std::optional<std::string> table = database_.tableName("AGENDA_" + name);
        if (!table) continue;
        const std::vector<std::string> columns = database_.columnsOf(*table);
        std::string sql = "SELECT a.*";
        // An agenda table without its own NomeAgenda gets the agenda name bound as ?3, so each row
        // tells which agenda it came from.
        if (!Contains(columns, "NomeAgenda")) sql += ", ?3 AS NomeAgenda";
        sql += ", c.NomeConvenio AS NomeConvenio";
        // Telefone2 is taken from Paciente only when the agenda row lacks that column and Paciente
        // has a phone column.
        const bool joinPatient = !phone2.empty() && !Contains(columns, "Telefone2");
        if (joinPatient) sql += ", p." + phone2 + " AS Telefone2";
        sql += " FROM " + QuotedName(*table) + " a LEFT JOIN Convenio c ON c.CodConvenio = a.Convenio";
        if (joinPatient) sql += " LEFT JOIN Paciente p ON p.CodPaciente = a.CodPaciente";
        // Blocks ("XXXX") and free slots are no appointments.
        sql += " WHERE a.Data >= ?1 AND a.Data <= ?2 AND trim(coalesce(a.NomePaciente, '')) <> '' AND "
               "upper(a.NomePaciente) NOT LIKE 'XXXX%' ORDER BY a.Data, a.Hora";
        auto r = database_.reader();
        const auto rows = r.prepare(sql, deadline);
        sqlite3_bind_text(rows->get(), 1, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(rows->get(), 2, to.data(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
        // ?3 exists only when NomeAgenda was added above.
        if (sqlite3_bind_parameter_count(rows->get()) >= 3)
            sqlite3_bind_text(rows->get(), 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        // Rows of later agendas go under the first header, and each WriteResultTable call gets the
        // same byte limit.
        AppendRows(all, WriteResultTable(rows->get(), maxAnswerBytes_));
    }
    // all stays empty when no requested agenda was both visible and present as a table.
    if (all.empty()) throw OfficeError("Nenhuma agenda válida entre as pedidas: " + std::string(nomesAgenda));
    return all;
}

std::vector<std::string> OfficeAgent::waitingLists(std::string_view ns, const UserRow& user) {
    const std::string codigo = Trimmed(user.text("Codigo"));
    // A doctor gets only their own list unless PERMISSAO_MEDICO_VER_ESPERA_TODOS is exactly "-1"
    // after trimming; any other user gets all lists.
    if (user.flag("Medico") && Trimmed(configValue(ns, "PERMISSAO_MEDICO_VER_ESPERA_TODOS")) != "-1")
        return {UpperAscii(codigo)};
    std::vector<std::string> lists;
    // Collects the code of every doctor and every other name already used in ListaEspera.Medico.
    // All are upper-cased to match the upper(trim(Medico)) test in waitingPatients.
    for (const UserRow& row : users())
        if (row.flag("Medico")) lists.push_back(UpperAscii(Trimmed(row.text("Codigo"))));
    if (database_.tableName("ListaEspera")) {
        auto r = database_.reader();
        Statement named(r.db(),
                        "SELECT DISTINCT upper(trim(Medico)) FROM ListaEspera WHERE trim(Medico) <> ''");
        while (named.step())
            if (!Contains(lists, named.text(0))) lists.push_back(named.text(0));
    }
    std::sort(lists.begin(), lists.end());
    return lists;
}

std::string OfficeAgent::waitingPatients(const std::vector<std::string>& lists, std::string_view todayIso,
                                         Deadline deadline) {
    if (!database_.tableName("ListaEspera")) throw OfficeError("O consultório não tem lista de espera");
    // The leading '' keeps the IN list valid when lists is empty and also matches rows with a
    // blank Medico. List i is bound as ?(i+2), so two lists give IN ('', ?2, ?3).
    std::string sql = "SELECT * FROM ListaEspera WHERE Data = ?1 AND upper(trim(Medico)) IN (''";
    for (std::size_t i = 0; i < lists.size(); ++i)
        sql += ", ?" + std::to_string(i + 2);
    sql += ") ORDER BY Hora";
    auto r = database_.reader();
    const auto rows = r.prepare(sql, deadline);
    sqlite3_bind_text(rows->get(), 1, todayIso.data(), static_cast<int>(todayIso.size()), SQLITE_TRANSIENT);
    for (std::size_t i = 0; i < lists.size(); ++i)
        sqlite3_bind_text(rows->get(), static_cast<int>(i + 2), lists[i].data(),
                          static_cast<int>(lists[i].size()), SQLITE_TRANSIENT);
    return WriteResultTable(rows->get(), maxAnswerBytes_);
}

std::optional<std::string> OfficeAgent::patientPhoto(std::int64_t codPaciente) {
    auto r = database_.reader();
    Statement photo(r.db(), "SELECT Foto FROM FotoPaciente WHERE CodPaciente = ?1");
    photo.bind(1, codPaciente);
    // A missing row and a NULL Foto both give nullopt; any other value is returned as its bytes.
    if (!photo.step() || photo.isNull(0)) return std::nullopt;
    return photo.text(0);
}

void OfficeAgent::sendMessage(std::string_view origem, std::string_view estacao, std::string_view destino,
                              std::string_view texto, std::string_view dataYmd, std::string_view hora) {
    // The recipient must exist in USUARIO. The check runs before the writer lock is taken.
    if (!user(destino)) throw OfficeError("Destinatário desconhecido: " + std::string(destino));
    const auto write = database_.writer();
    Statement insert(write.db, "INSERT INTO Mensagem (Origem, Destino, EstacaoOrigem, Mensagem, DataEnvio, "
                               "HoraEnvio) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // Sender and recipient are stored upper-cased, and the recipient is also trimmed.
    insert.bind(1, UpperAscii(origem)).bind(2, UpperAscii(Trimmed(destino))).bind(3, estacao).bind(4, texto);
    insert.bind(5, dataYmd).bind(6, hora);
    insert.step();
}

void OfficeAgent::deleteMessage(std::string_view destino, std::string_view dataDmy, std::string_view hora) {
    // The date arrives as dd/mm/aaaa and is converted to the stored yyyymmdd before matching.
    const std::string dataEnvio = YmdDate(dataDmy);
    const auto write = database_.writer();
    // One message, when two share the minute.
    Statement remove(write.db,
                     "DELETE FROM Mensagem WHERE rowid = (SELECT rowid FROM Mensagem WHERE Destino = ?1 "
                     "COLLATE NOCASE AND DataEnvio = ?2 AND HoraEnvio = ?3 LIMIT 1)");
    remove.bind(1, Trimmed(destino)).bind(2, dataEnvio).bind(3, Trimmed(hora));
    remove.step();
    // sqlite3_changes counts the rows this DELETE removed on the write connection. The writer lock
    // is still held, so no other write came in between.
    if (sqlite3_changes(write.db) == 0)
        throw OfficeError("Mensagem não encontrada: " + std::string(dataDmy) + " " + std::string(hora));
}

} // namespace orvalis::demo
