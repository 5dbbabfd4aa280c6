/*
 * Builds a throwaway SQLite office database on disk for tests. The constructor makes a uniquely
 * named folder under the system temp directory and runs the schema and seed rows through exec. It
 * then inserts the same photo bytes as blobs into Imagem and FotoPaciente through bound
 * statements. exec and scalar each open their own connection to the file on every call and close
 * it before returning, so no connection stays open between calls and the destructor only removes
 * the folder. Failures in exec and in the blob inserts become std::runtime_error with a small
 * office prefix, while scalar returns an empty string on any failure.
 */
#include "SmallOffice.h"

#include <random>
#include <sqlite3.h>
#include <stdexcept>

namespace orvalis::testing {
namespace {

// Columns carry the declared types that the result writer maps to header types, such as
// VARCHAR(n), MEMO, BOOLEAN, DATE, FLOAT, DOUBLE and BLOB. AGENDA_DRJOAO copies the column list of
// AGENDA_CLINICA1 with no rows, because WHERE 0 is false for every row.
const char* const kSchema = R"SQL(
CREATE TABLE RelayOffice (NS VARCHAR(15) PRIMARY KEY, NomeCliente VARCHAR(60), TipoCliente INTEGER,
  TipoTarvik INTEGER, ListaUsuarios VARCHAR(200), AgenteAtivo BOOLEAN, MsgBloqueio VARCHAR(200),
  AtrasoSegundos FLOAT);
CREATE TABLE RelayOfficeConfig (NS VARCHAR(15), Atributo VARCHAR(40), Valor VARCHAR(100));
CREATE TABLE CONFIGURACAO (Atributo VARCHAR(40) PRIMARY KEY, Valor VARCHAR(100));
CREATE TABLE USUARIO (Codigo VARCHAR(8) PRIMARY KEY, Grupo VARCHAR(30), Nome VARCHAR(40),
  Senha VARCHAR(20), Administrador BOOLEAN, Medico BOOLEAN, CodMedico INTEGER, Especialidade VARCHAR(30),
  CRM VARCHAR(20), Sexo VARCHAR(1), CodEspecialidade INTEGER, Ativo BOOLEAN, DataAlteracaoSenha DATE,
  PermissaoLogin BOOLEAN, PermissaoAcessoRemoto BOOLEAN, Permissoes MEMO);
CREATE TABLE LISTAAGENDA (NomeAgenda VARCHAR(8) PRIMARY KEY, AgendaParticular VARCHAR(2), Dono VARCHAR(8),
  DescrMedico VARCHAR(40), EspecialidadeAgenda VARCHAR(40));
CREATE TABLE Convenio (CodConvenio INTEGER PRIMARY KEY, NomeConvenio VARCHAR(30));
CREATE TABLE Paciente (CodPaciente INTEGER PRIMARY KEY, Nome VARCHAR(50), AnoNascimento VARCHAR(4),
  MesDiaNascimento VARCHAR(4), NomeFonetico VARCHAR(50), Mae VARCHAR(30), Fone VARCHAR(14),
  FoneAdicional VARCHAR(15), CodConvenio SMALLINT, ValorPagar FLOAT, CodMedico SMALLINT);
CREATE TABLE Consulta (CodPaciente INTEGER, DataConsulta DATE, HoraConsulta VARCHAR(5), Convenio INTEGER,
  DeveGuia VARCHAR(15), CodMedico SMALLINT, Atendente VARCHAR(8), TipoConsulta VARCHAR(15));
CREATE TABLE AGENDA_CLINICA1 (CodAgendamento INTEGER PRIMARY KEY, NomeAgenda VARCHAR(8), Data DATE,
  Hora VARCHAR(5), NomePaciente VARCHAR(40), Atendente VARCHAR(8), PacienteConfirmado VARCHAR(1),
  Convenio SMALLINT, TemFicha SMALLINT, Tipo VARCHAR(13), CodPaciente INTEGER, Efetivada VARCHAR(1),
  Telefone VARCHAR(15), Observacao MEMO);
CREATE TABLE AGENDA_DRJOAO AS SELECT * FROM AGENDA_CLINICA1 WHERE 0;
CREATE TABLE Mensagem (Destino VARCHAR(8), TipoDestino VARCHAR(1), Origem VARCHAR(8),
  EstacaoOrigem VARCHAR(20), DataEnvio VARCHAR(8), HoraEnvio VARCHAR(5), Mensagem MEMO);
CREATE TABLE ListaEspera (Data DATE, Medico VARCHAR(8), Hora VARCHAR(5), HoraMarcada VARCHAR(5),
  Tipo VARCHAR(20), Paciente VARCHAR(50), CodPaciente INTEGER, DtNascimento DATE, Convenio VARCHAR(30));
CREATE TABLE Imagem (NomeArquivo VARCHAR(200) PRIMARY KEY, Conteudo BLOB);
CREATE TABLE FotoPaciente (CodPaciente INTEGER PRIMARY KEY, Foto BLOB);
CREATE TABLE Telefone_ANA (CodTelefone INTEGER PRIMARY KEY, Nome VARCHAR(50), Fone VARCHAR(15),
  Cidade VARCHAR(30));
CREATE TABLE Lancamento (CodLancamento INTEGER PRIMARY KEY, DtVencimento DATE, DtPgto DATE,
  Descricao VARCHAR(80), ValorDouble DOUBLE, CodMedico INTEGER);

INSERT INTO RelayOffice VALUES
  ('CLINICA', 'Clínica São Lucas', 1, 1, '', 1, '', 0),
  ('RESTRITA', 'Clínica Restrita', 1, 0, 'CLINICA1', 1, '', 0),
  ('PARADA', 'Clínica Parada', 1, 1, '', 0, '', 0),
  ('BLOQUEADA', 'Clínica Bloqueada', 1, 1, '', 1, 'Acesso suspenso: contrato vencido', 0),
  ('LENTA', 'Clínica Lenta', 1, 1, '', 1, '', 3),
  ('ESPERA', 'Recepção', 2, 1, '', 1, '', 0);
INSERT INTO RelayOfficeConfig VALUES ('RESTRITA', 'CompartilhaFicha', '0');
INSERT INTO CONFIGURACAO VALUES ('CompartilhaFicha', '-1'), ('NomeClinica', 'São Lucas');
INSERT INTO USUARIO (Codigo, Grupo, Nome, Senha, Administrador, Medico, CodMedico, Especialidade, Ativo,
  DataAlteracaoSenha, Permissoes) VALUES
  ('ANA', 'RECEPCAO', 'Ana Souza', 'ana123', 1, 0, 0, '', 1, '2024-01-10', ''),
  ('DRJOAO', 'MEDICOS', 'João Pereira', 'joao', 0, 1, 7, 'Cardiologia', 1, NULL, 'FINANCEIRO*'),
  ('DRMARIA', 'MEDICOS', 'Maria Lima', 'maria', 0, 1, 9, 'Pediatria', 1, NULL, ''),
  ('INATIVO', 'RECEPCAO', 'Antigo', 'x', 0, 0, 0, '', 0, NULL, '');
INSERT INTO LISTAAGENDA VALUES ('CLINICA1', '', '', 'Clínica geral', 'Clínica'),
  ('DRJOAO', '-1', 'DRJOAO', 'Dr. João Pereira', 'Cardiologia');
INSERT INTO Convenio VALUES (1, 'Particular'), (2, 'Unimed');
INSERT INTO Paciente VALUES
  (1, 'José da Silva', '1980', '0512', 'JOZE DA SILVA', 'Maria | Silva', '1133334444', '11999990000', 2, 150.5, 7),
  (2, 'Ana Beatriz Costa', '2015', '1103', 'ANA BEATRIS COSTA', NULL, '', NULL, 1, 0, 9);
INSERT INTO Consulta VALUES (1, '2024-03-05', '09:00', 2, 'N', 7, 'ANA', 'Consulta'),
  (2, '2024-03-04', '10:00', 1, 'N', 9, 'ANA', 'Retorno');
INSERT INTO AGENDA_CLINICA1 (CodAgendamento, NomeAgenda, Data, Hora, NomePaciente, Atendente, PacienteConfirmado,
  Convenio, TemFicha, Tipo, CodPaciente, Efetivada, Telefone, Observacao) VALUES
  (1, 'CLINICA1', '2024-03-05', '08:00', 'José da Silva', 'ANA', 'S', 2, -1, 'Consulta', 1, 'N', '1133334444',
   'Primeira linha' || char(13) || char(10) || 'segunda | linha'),
  (2, 'CLINICA1', '2024-03-05', '08:30', 'XXXX', 'ANA', '', 0, 0, '', 0, '', '', ''),
  (3, 'CLINICA1', '2024-03-06', 'MM:MM', 'Ana Beatriz Costa', 'ANA', '', 1, -1, 'Retorno', 2, 'N', '', '');
INSERT INTO Mensagem VALUES ('ANA', 'U', 'DRJOAO', 'ClinivoxWin', '20240304', '14:30', 'Bom dia'),
  ('DRJOAO', 'U', 'ANA', 'ClinivoxWin', '20240305', '08:15', 'Paciente chegou');
INSERT INTO ListaEspera VALUES ('2024-03-05', 'DRJOAO', '09:10', '09:00', 'Consulta', 'José da Silva', 1,
  '1980-12-05', 'Unimed'),
  ('2024-03-05', 'DRMARIA', '09:20', '09:30', 'Retorno', 'Ana Beatriz Costa', 2, '2015-03-11', 'Particular'),
  ('2024-03-04', 'DRJOAO', '10:00', '10:00', 'Consulta', 'Ontem', 3, NULL, '');
INSERT INTO Telefone_ANA VALUES (1, 'JOAO DENTISTA', '1122223333', 'São Paulo'), (2, 'MARIA ELETRICISTA', '1144445555', 'Santos');
INSERT INTO Lancamento VALUES (1, '2024-03-05', '2024-03-05', 'Aluguel', 2500.75, 0),
  (2, '2024-03-08', NULL, 'Luz', 310.2, 0), (3, '2024-02-01', '2024-02-01', 'Água', 99, 0);
)SQL";

// Accepting SQLITE_DONE and SQLITE_ROW as well as SQLITE_OK lets the same check serve both prepare
// and step. The message is read from the connection, so the caller must pass the db the failing
// call used.
void Check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(std::string("small office: ") + sqlite3_errmsg(db));
}

} // namespace

std::string SmallOffice::photoBytes() {
    // The explicit length of 11 is needed because the bytes contain NULs; built from the literal
    // alone, the string would end at the first one.
    return std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
}

SmallOffice::SmallOffice() {
    std::random_device random;
    // A random number in the folder name keeps fixtures apart when several exist at once;
    // create_directories throws if the folder cannot be made.
    folder_ = std::filesystem::temp_directory_path() / ("orvalis-small-office-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    // path_ must be set before exec, which opens the file by this path; the first open creates the
    // file.
    path_ = (folder_ / "office.db").string();
    // The whole schema and seed script runs as one multi-statement exec, and any failing statement
    // throws out of the constructor.
    exec(kSchema);
    sqlite3* db = nullptr;
    // Blobs need a bound parameter, which exec cannot supply, so this step holds its own
    // connection until both inserts are done.
    sqlite3_open(path_.c_str(), &db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO Imagem VALUES ('foto1.jpg', ?1)", -1, &insert, nullptr), db);
    const std::string bytes = photoBytes();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the local string need not
    // outlive the step.
    sqlite3_bind_blob(insert, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    Check(sqlite3_step(insert), db);
    sqlite3_finalize(insert);
    // The handle variable is reused after finalize, and patient 1's photo gets the same bytes as
    // the picture.
    Check(sqlite3_prepare_v2(db, "INSERT INTO FotoPaciente VALUES (1, ?1)", -1, &insert, nullptr), db);
    sqlite3_bind_blob(insert, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    Check(sqlite3_step(insert), db);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

SmallOffice::~SmallOffice() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
}

void SmallOffice::exec(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    char* error = nullptr;
    // sqlite3_exec runs the statements in the text in order and stops at the first error, setting
    // error to a message that SQLite allocates.
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free and the close, and the throw comes after both, so
    // the connection is released on failure as well as success.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (code != SQLITE_OK) throw std::runtime_error("small office: " + message);
}

std::string SmallOffice::scalar(const std::string& sql) const {
    sqlite3* db = nullptr;
    // The connection is read-only, so a statement that writes cannot change the file; it gets no
    // row and yields an empty string.
    sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string value;
    // A failed prepare, a query with no rows and a NULL first column all give an empty string.
    // Only the first column of the first row is read.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // sqlite3_finalize accepts a null statement, so this line also runs correctly when prepare
    // failed.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

} // namespace orvalis::testing
