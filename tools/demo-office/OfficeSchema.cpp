/*
 * Holds the SQL that lays out the office database: one fixed script for the tables that exist
 * once, and builders for the tables repeated per agenda, per user and per doctor.
 * CreateOfficeSchema runs the fixed script first and then the generated statements, on the
 * DbWriter the generator opened. Column types are written as the office names them (VARCHAR(n),
 * MEMO, CURRENCY, BOOLEAN). SQLite accepts any type name, derives only an affinity from it and
 * does not enforce the lengths, so the declared text matters for result headers rather than for
 * storage.
 */
#include "OfficeSchema.h"

namespace orvalis::demo {
namespace {

// Every statement for the fixed tables sits in one script. A column declared exactly INTEGER
// PRIMARY KEY is SQLite's rowid, so Paciente, Guia, Obs, Lembrete and FotoPaciente hold at most
// one row per CodPaciente, and a repeated code is rejected. Consulta, Historico and TxtPaci have
// no key and take any number of rows per patient, indexed on CodPaciente. The two Relay tables
// live in the same file as the office's own, and USUARIO.Senha starts as a plain text column that
// OfficeDatabase's movePasswordsOut takes out.
const char* const kFixedTables = R"SQL(
CREATE TABLE RelayOffice (NS VARCHAR(15) PRIMARY KEY, NomeCliente VARCHAR(60), TipoCliente INTEGER,
  TipoTarvik INTEGER, ListaUsuarios VARCHAR(200), AgenteAtivo BOOLEAN, MsgBloqueio VARCHAR(200),
  AtrasoSegundos FLOAT);
CREATE TABLE RelayOfficeConfig (NS VARCHAR(15), Atributo VARCHAR(40), Valor VARCHAR(100));

CREATE TABLE CONFIGURACAO (Atributo VARCHAR(40) PRIMARY KEY, Valor VARCHAR(100));
CREATE TABLE USUARIO (Codigo VARCHAR(8) PRIMARY KEY, Grupo VARCHAR(30), Nome VARCHAR(40),
  Senha VARCHAR(20), Administrador BOOLEAN, Medico BOOLEAN, CodMedico INTEGER, Especialidade VARCHAR(30),
  CRM VARCHAR(20), Sexo VARCHAR(1), CodEspecialidade INTEGER, Ativo BOOLEAN, DataAlteracaoSenha DATE,
  PermissaoLogin BOOLEAN, PermissaoAcessoRemoto BOOLEAN, Permissoes MEMO);
CREATE TABLE LISTAAGENDA (NomeAgenda VARCHAR(8) PRIMARY KEY, AgendaParticular VARCHAR(2),
  GrupoDonoAgenda VARCHAR(30), Dono VARCHAR(8), DescrMedico VARCHAR(40), EspecialidadeAgenda VARCHAR(40),
  DiasTrabalho VARCHAR(40), InicioManha VARCHAR(5), FimManha VARCHAR(5), IntervaloManha VARCHAR(3),
  InicioTarde VARCHAR(5), FimTarde VARCHAR(5), IntervaloTarde VARCHAR(3), InicioNoite VARCHAR(5),
  FimNoite VARCHAR(5), IntervaloNoite VARCHAR(3), Domingo VARCHAR(40), Segunda VARCHAR(40),
  Terca VARCHAR(40), Quarta VARCHAR(40), Quinta VARCHAR(40), Sexta VARCHAR(40), Sabado VARCHAR(40));

CREATE TABLE Convenio (CodConvenio INTEGER PRIMARY KEY, NomeConvenio VARCHAR(30));
CREATE TABLE Paciente (CodPaciente INTEGER PRIMARY KEY, Nome VARCHAR(50), DtEntrada VARCHAR(8),
  DtUltimaConsulta VARCHAR(8), DtRetorno VARCHAR(8), AnoNascimento VARCHAR(4), MesDiaNascimento VARCHAR(4),
  CodMedico SMALLINT, NomeFonetico VARCHAR(50), Sexo VARCHAR(1), Cor SMALLINT, EstadoCivil SMALLINT,
  Endereco VARCHAR(80), Estado VARCHAR(2), Cidade VARCHAR(20), CEP VARCHAR(8), Fone VARCHAR(14),
  TipoFone VARCHAR(1), Profissao VARCHAR(40), Procedencia VARCHAR(30), Naturalidade VARCHAR(28),
  Pai VARCHAR(30), Mae VARCHAR(30), Conjuge VARCHAR(40), ProfConjuge VARCHAR(40), TemLembrete VARCHAR(1),
  TemObs VARCHAR(1), Medico VARCHAR(42), NomeUsrMedico VARCHAR(8), FoneIndicacao VARCHAR(15),
  CodConvenio SMALLINT, ValorPagar FLOAT, ValorPago FLOAT, HoraMarcada VARCHAR(5), NVisitas SMALLINT,
  UltimoAtendimento VARCHAR(5), FoneAdicional VARCHAR(15), TipoFoneAdicional VARCHAR(1),
  RecadoCom VARCHAR(10), PacienteInternado VARCHAR(1), TemFoto VARCHAR(1), TemInfoClinicas VARCHAR(1),
  CodigoPrimeiroMedico SMALLINT, EspecialidadeFicha SMALLINT, EnviarMalaDireta VARCHAR(1),
  FotoFicha SMALLINT, UltimaAlteracao VARCHAR(13), Filler VARCHAR(8));
CREATE INDEX Paciente_NomeFonetico ON Paciente (NomeFonetico);
CREATE TABLE Guia (CodPaciente INTEGER PRIMARY KEY, DtConsulta VARCHAR(8), NomeSegurado VARCHAR(50),
  Matricula VARCHAR(25), Validade VARCHAR(10), Documento VARCHAR(20), CPF VARCHAR(20), EMail VARCHAR(40),
  AlteracaoPaciente VARCHAR(13), Plano VARCHAR(20), SaldoFisioterapia SMALLINT, Saldo INTEGER,
  SenhaSite VARCHAR(10), Filler VARCHAR(143));
CREATE TABLE Consulta (CodPaciente INTEGER, DataConsulta DATE, HoraConsulta VARCHAR(5), Convenio INTEGER,
  DeveGuia VARCHAR(15), CodMedico SMALLINT, Atendente VARCHAR(8), TipoConsulta VARCHAR(15));
CREATE INDEX Consulta_DataConsulta ON Consulta (DataConsulta);
CREATE INDEX Consulta_CodPaciente ON Consulta (CodPaciente);
CREATE TABLE Obs (CodPaciente INTEGER PRIMARY KEY, Observacao MEMO);
CREATE TABLE Lembrete (CodPaciente INTEGER PRIMARY KEY, Lembrete MEMO);
CREATE TABLE Historico (CodPaciente INTEGER, DataConsulta VARCHAR(8), CodigoHistorico VARCHAR(1),
  Atributo VARCHAR(60), PosicaoAtributo VARCHAR(1), Historico MEMO, Observacao VARCHAR(3), CodMedico SMALLINT);
CREATE INDEX Historico_CodPaciente ON Historico (CodPaciente);
CREATE TABLE TxtPaci (CodPaciente INTEGER, DataConsulta DATE, Atributo VARCHAR(60), Texto MEMO);
CREATE INDEX TxtPaci_CodPaciente ON TxtPaci (CodPaciente);
CREATE TABLE Imagem (NomeArquivo VARCHAR(200) PRIMARY KEY, Conteudo BLOB);
CREATE TABLE FotoPaciente (CodPaciente INTEGER PRIMARY KEY, Foto BLOB);
CREATE TABLE ListaEspera (Data DATE, Medico VARCHAR(8), Hora VARCHAR(5), HoraMarcada VARCHAR(5),
  Tipo VARCHAR(20), Paciente VARCHAR(50), CodPaciente INTEGER, DtNascimento DATE, Convenio VARCHAR(30));

CREATE TABLE Mensagem (Destino VARCHAR(8), TipoDestino VARCHAR(1), Origem VARCHAR(8),
  EstacaoOrigem VARCHAR(20), DataEnvio VARCHAR(8), HoraEnvio VARCHAR(5), Mensagem MEMO);
CREATE INDEX Mensagem_Destino ON Mensagem (Destino);

CREATE TABLE PlanoContas (CodConta INTEGER PRIMARY KEY, NomeConta VARCHAR(30), TipoConta VARCHAR(1),
  Pai INTEGER, CodMedico INTEGER, Tipo INTEGER, CodPai_CodConta VARCHAR(10), ArquivoMorto VARCHAR(1));
CREATE TABLE ContaBanco (CodConta INTEGER PRIMARY KEY, Banco VARCHAR(30), NomeConta VARCHAR(30),
  Tipo VARCHAR(1), CodMedico INTEGER, Saldo CURRENCY, Agencia VARCHAR(10), NumeroConta VARCHAR(15));
CREATE TABLE Fornecedores (CodFornecedor INTEGER PRIMARY KEY, NomeFornecedor VARCHAR(50), CNPJ VARCHAR(18),
  FoneFornecedor VARCHAR(15));
CREATE TABLE Lancamento (CodLancamento INTEGER PRIMARY KEY, DtLancamento DATE, DtVencimento DATE, DtPgto DATE,
  TipoLancamento VARCHAR(1), Conta VARCHAR(30), Descricao VARCHAR(80), CodFornecedorCliente INTEGER,
  CodCategoria INTEGER, CodBancoConta INTEGER, ValorDouble DOUBLE, ValorPagoDouble DOUBLE,
  Documento1 VARCHAR(30), Documento2 VARCHAR(30), DocPgto VARCHAR(30), CodMedico INTEGER,
  CodMedicoDespesa INTEGER);
CREATE INDEX Lancamento_DtVencimento ON Lancamento (DtVencimento);
CREATE INDEX Lancamento_DtPgto ON Lancamento (DtPgto);
)SQL";

// The agenda's name is pasted into the table and index names unquoted, so it must form a valid SQL
// identifier: "DRX" gives table AGENDA_DRX with index AGENDA_DRX_Data on Data. CodAgendamento is
// the rowid, and the string holds two statements for one Exec call.
std::string AgendaTable(const std::string& name) {
    const std::string table = "AGENDA_" + name;
    return "CREATE TABLE " + table +
           " (CodAgendamento INTEGER PRIMARY KEY, NomeAgenda VARCHAR(8), Data DATE, Hora VARCHAR(5),"
           " NomePaciente VARCHAR(40), Atendente VARCHAR(8), PacienteConfirmado VARCHAR(1), TemObs "
           "VARCHAR(1),"
           " Convenio SMALLINT, TemFicha SMALLINT, Tipo VARCHAR(13), HoraChegada SMALLINT, CodPaciente "
           "INTEGER,"
           " Efetivada VARCHAR(1), Telefone VARCHAR(15), UsrMarcacao VARCHAR(8), DtMarcacao VARCHAR(8),"
           " HoraMarcacao VARCHAR(5), UsrConfirmacao VARCHAR(8), DtConfirmacao VARCHAR(8),"
           " HoraConfirmacao VARCHAR(5), DtUltimaAlteracao VARCHAR(8), HoraUltimaAlteracao VARCHAR(5),"
           " EnviarSMS VARCHAR(1), Filler VARCHAR(87), Observacao MEMO);"
           "CREATE INDEX " +
           table + "_Data ON " + table + " (Data);";
}

// Takes the whole table name, so the shared book Telefone and each user's Telefone_<user> get one
// layout. The name goes in unquoted, and the index is named after the table, e.g. Telefone_Nome.
std::string PhoneBookTable(const std::string& table) {
    return "CREATE TABLE " + table +
           " (CodTelefone INTEGER PRIMARY KEY, Nome VARCHAR(50), DtAniversario VARCHAR(8), Endereco "
           "VARCHAR(50),"
           " Bairro VARCHAR(20), Cidade VARCHAR(30), Estado VARCHAR(2), CEP VARCHAR(8), Fone VARCHAR(15),"
           " Empresa VARCHAR(50), EnderecoEmp VARCHAR(50), BairroEmp VARCHAR(20), CidadeEmp VARCHAR(30),"
           " EstadoEmp VARCHAR(2), CEPEmp VARCHAR(8), FoneEmp VARCHAR(15), Tratamento VARCHAR(10),"
           " Chave VARCHAR(30), EMailPessoal VARCHAR(35), EMailEmpresa VARCHAR(35), Fone2 VARCHAR(15),"
           " Filler VARCHAR(15));"
           "CREATE INDEX " +
           table + "_Nome ON " + table + " (Nome);";
}

// An empty suffix makes the shared Medicamento and InfoMedicamento, and "_X" makes Medicamento_X
// and InfoMedicamento_X. CodMedicamento is SMALLINT PRIMARY KEY, which is not the rowid but still
// a unique key. InfoMedicamento has no key and can hold several rows per medication.
std::string MedicationTables(const std::string& suffix) {
    return "CREATE TABLE Medicamento" + suffix +
           " (CodMedicamento SMALLINT PRIMARY KEY, NomeMedicamento VARCHAR(50), TipoMedicamento VARCHAR(30),"
           " NomeComercial1 VARCHAR(50), NomeComercial2 VARCHAR(50), NomeComercial3 VARCHAR(50),"
           " DoseKg VARCHAR(80), TipoUso SMALLINT, Outros VARCHAR(24), Descricao MEMO);"
           "CREATE TABLE InfoMedicamento" +
           suffix + " (CodMedicamento INTEGER, Tipo INTEGER, Descricao MEMO);";
}

} // namespace

// Runs the fixed tables first, then the shared phone book and medication tables, then one set per
// name in each list. Empty lists add nothing, and a name listed twice makes SQLite reject the
// second CREATE TABLE.
void CreateOfficeSchema(DbWriter& db, const SchemaNames& names) {
    db.Exec(kFixedTables);
    db.Exec(PhoneBookTable("Telefone"));
    db.Exec(MedicationTables(""));
    for (const std::string& agenda : names.agendas)
        db.Exec(AgendaTable(agenda));
    for (const std::string& user : names.users)
        db.Exec(PhoneBookTable("Telefone_" + user));
    // The lists are independent, so a doctor who is also in the users list gets both a phone book
    // and medication tables.
    for (const std::string& doctor : names.doctors)
        db.Exec(MedicationTables("_" + doctor));
}

} // namespace orvalis::demo
