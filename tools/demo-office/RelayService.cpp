/*
 * Serves the SOAP relay operations against the office data held by `agent_`. handle parses the
 * envelope, checks its namespace, and routes the login separately from the other operations, which
 * go through a table of member pointers. Each non-login operation reads its parameters and then
 * calls begin. begin admits the caller (service password, office, block, agent running, open
 * session), sleeps the office's simulated delay, then takes a task slot, and only then does the
 * work run on the agent. Refusals become a ClasseResultado or ClasseCliente carrying a negative
 * status; SOAP faults and other escaping exceptions become HTTP 500. The state shared between
 * threads is the session set, the login throttle, the task slots and the stop flag.
 */
#include "RelayService.h"

#include "OfficeError.h"
#include "core/Cp1252.h"
#include "remote/Base64.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <utility>

namespace orvalis::demo {
namespace {

// Upper-cases through code page 1252 so accented letters change too; text that cannot be converted
// comes back unchanged, not upper-cased.
std::string Upper(std::string_view utf8) {
    std::string cp1252;
    if (!Utf8ToCp1252(utf8, cp1252)) return std::string(utf8);
    return Cp1252ToUtf8(UpperCase1252(cp1252));
}

// Strips spaces, tabs, CR and LF from both ends; empty or all-blank text gives "". Example: "  ab
// \r\n" has first = 2 and last = 3, giving "ab".
std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// A local date and time without a zone, in the form an xsd:dateTime element accepts.
std::string XsdNow() {
    return FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", Now());
}

// The fields of ClasseResultado: the answer as text (TipoResultado 0) or bytes (1).
std::string Resultado(int status, std::string_view answer, bool asBytes) {
    // Byte answers are Base64-encoded; text answers go in unchanged.
    std::string out;
    AppendElement(out, "Status", std::to_string(status));
    AppendElement(out, "TipoResultado", asBytes ? "1" : "0");
    if (asBytes)
        AppendElement(out, "ResultadoByteArray", EncodeBase64(answer));
    else
        AppendElement(out, "Resultado", answer);
    return out;
}

// Callers see an OfficeError as a normal answer whose Status is the error's status and whose
// Resultado is its message.
std::string Failure(const OfficeError& error) {
    return Resultado(error.status(), error.what(), false);
}

// Example: "Agendas" with {"A", "B"} gives "Agendas\r\nA\r\nB\r\n"; with no names it gives
// "Agendas\r\n".
std::string Lines(std::string_view first, const std::vector<std::string>& names) {
    std::string out(first);
    for (const std::string& name : names)
        out.append("\r\n").append(name);
    return out + "\r\n";
}

std::string Boolean(bool value) {
    return value ? "true" : "false";
}

std::string ClasseUsuarioXml(const UserRow& user) {
    std::string out = "<ClasseUsuario>";
    AppendElement(out, "Codigo", user.text("Codigo"));
    AppendElement(out, "Nome", user.text("Nome"));
    AppendElement(out, "Sexo", user.text("Sexo"));
    // One permissions element is always empty; the other carries the row's Permissoes column.
    AppendElement(out, "PermissoesSanvira", "");
    AppendElement(out, "PermissoesClinivox", user.text("Permissoes"));
    AppendElement(out, "Administrador", Boolean(user.flag("Administrador")));
    AppendElement(out, "Medico", Boolean(user.flag("Medico")));
    AppendElement(out, "CodMedico", std::to_string(user.number("CodMedico")));
    AppendElement(out, "Especialidade", user.text("Especialidade"));
    AppendElement(out, "CodEspecialidade", std::to_string(user.number("CodEspecialidade")));
    AppendElement(out, "CRM", user.text("CRM"));
    return out + "</ClasseUsuario>";
}

// ClasseCliente in its element order; `office` and `user` only on success.
std::string ClasseClienteXml(int status, std::string_view message, const RelayOfficeRow* office,
                             const UserRow* user, const std::vector<UserRow>& doctors) {
    // Every timestamp element gets this same instant, and the counters are fixed at 0.
    const std::string now = XsdNow();
    std::string out;
    // Refusals pass null pointers, so the office fields come out empty or 0 and only StatusRetorno
    // and MsgRetorno say anything.
    AppendElement(out, "NS", office ? office->NS : "");
    AppendElement(out, "NomeCliente", office ? office->NomeCliente : "");
    for (const char* empty :
         {"Endereco", "CEP", "NomeZUQ", "Fone1", "Fone2", "Email", "GeoLocalizacao", "Status"})
        AppendElement(out, empty, "");
    AppendElement(out, "TipoCliente", std::to_string(office ? office->TipoCliente : 0));
    AppendElement(out, "TipoTarvik", std::to_string(office ? office->TipoTarvik : 0));
    AppendElement(out, "ListaUsuarios", office ? office->ListaUsuarios : "");
    for (const char* when : {"DataHoraUltimoAcessoUsuario", "DataHoraUltimoAcessoConsumidor",
                             "DataHoraUltimaTarefa", "DataHoraUltimoProcessamento"})
        AppendElement(out, when, now);
    AppendElement(out, "TotalTarefasRecebidas", "0");
    AppendElement(out, "TotalTarefasProcessadas", "0");
    AppendElement(out, "MaiorTempoProcessamentoTarefa", "0");
    AppendElement(out, "VersaoTarvik", "orvalis-demo-office");
    AppendElement(out, "DataHora1oAcessoTarvik", now);
    AppendElement(out, "DataHora1oAcessoConsumidor", now);
    AppendElement(out, "InfoCliente", "");
    AppendElement(out, "StatusRetorno", std::to_string(status));
    AppendElement(out, "MsgRetorno", message);
    // The caller counts as type 1 only when its row is flagged Administrador.
    AppendElement(out, "TipoUsuarioAtual", user && user->flag("Administrador") ? "1" : "0");
    AppendElement(out, "PermissoesUsuarioAtual", user ? user->text("Permissoes") : "");
    AppendElement(out, "Cidade", "");
    AppendElement(out, "UF", "");
    out += "<MedicosList>";
    for (const UserRow& doctor : doctors)
        out += ClasseUsuarioXml(doctor);
    out += "</MedicosList>";
    AppendElement(out, "ListaAgendasConfig", "");
    AppendElement(out, "CodCliente", "0");
    AppendElement(out, "CodRevenda", "0");
    return out;
}

// With the limits in RelayService.h: 0 or a negative value gives 20, 45 stays 45, and 500 is cut
// to 300.
int TimeOutOf(const SoapCall& call, std::string_view name) {
    const int seconds = call.integer(name);
    return seconds <= 0 ? RelayService::kDefaultTimeOut : std::min(seconds, RelayService::kMaxTimeOut);
}

} // namespace

RelayService::RelayService(OfficeDatabase& database, RelayServiceOptions options)
    : agent_(database, options.maxAnswerBytes), options_(std::move(options)), slots_(options_.tasksPerLogin) {
    // Without a log, refused logins are written to standard error.
    if (!options_.log) options_.log = [](const std::string& line) { std::cerr << line << std::endl; };
}

HttpAnswer RelayService::handle(std::string_view body, std::string_view peer) {
    using Operation = std::string (RelayService::*)(const SoapCall&);
    static const std::map<std::string, Operation, std::less<>> kOperations = {
        {"ConsumidorEnviarTarefaAguardarRetorno", &RelayService::task},
        {"ConsumidorGeralObterDetalheUsuario", &RelayService::userDetail},
        {"ConsumidorPacienteObterImagemPrincipalFichaPaciente", &RelayService::patientPhoto},
        {"ConsumidorMensagemEnviarMensagem", &RelayService::sendMessage},
        {"ConsumidorMensagemEliminarMensagem", &RelayService::deleteMessage},
        {"ConsumidorAgendaObterListaAgendasUsuario", &RelayService::agendaList},
        {"ConsumidorAgendaObterAgendamentosParaSMS", &RelayService::smsAppointments},
        {"ConsumidorEsperaObterListasEsperaUsuario", &RelayService::waitingListNames},
        {"ConsumidorEsperaObterListaEspera", &RelayService::waitingList},
    };
    try {
        const SoapCall call = ParseSoapCall(body);
        if (call.ns != options_.ns)
            throw SoapFault{"soap:Client", "Namespace desconhecido: '" + call.ns + "' (o serviço usa '" +
                                               options_.ns + "')"};
        // The login goes outside the table because it also needs `peer` and is the only operation
        // without a session check.
        if (call.operation == "ConsumidorEfetuarLogin")
            return {200, SoapAnswer(options_.ns, call.operation, login(call, peer))};
        const auto operation = kOperations.find(call.operation);
        if (operation == kOperations.end())
            throw SoapFault{"soap:Client", "Operação desconhecida: " + call.operation};
        // Operations turn their own OfficeError into a normal 200 answer, so only SOAP faults and
        // other exceptions reach the 500 branches below.
        return {200, SoapAnswer(options_.ns, call.operation, (this->*operation->second)(call))};
    } catch (const SoapFault& fault) {
        return {500, SoapFaultAnswer(fault)};
    } catch (const std::exception& error) {
        return {500, SoapFaultAnswer({"soap:Server", std::string("Falha no serviço: ") + error.what()})};
    }
}

void RelayService::stop() {
    // The slots are stopped first. stopping_ is set under stopMutex_ so a thread inside wait()
    // cannot test the predicate and then miss the notification.
    slots_.stop();
    {
        const std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
}

bool RelayService::loggedIn(const std::string& ns, const std::string& usuario) {
    const std::lock_guard lock(sessionsMutex_);
    // The key must be built exactly as in login: the stored office NS, "\n", and the trimmed,
    // upper-cased user.
    return sessions_.contains(ns + "\n" + usuario);
}

std::string RelayService::login(const SoapCall& call, std::string_view peer) {
    const std::string ns = Upper(Trim(call.text("NS")));
    const std::string& usuario = call.text("Usuario");
    const std::string& senha = call.text("SenhaUsuario");
    call.text("Origem");
    const std::string& pwd = call.text("PWD");
    auto refuse = [](int status, std::string_view message) {
        return ClasseClienteXml(status, message, nullptr, nullptr, {});
    };
    // The checks run in this order, so a caller sees the first refusal only: service password -5,
    // unknown office -4, blocked -3 with the office's own message, agent not running -1, throttled
    // -6, then unknown user -7 or wrong password -6.
    if (pwd != kPWD) return refuse(-5, "Senha de acesso ao serviço inválida");
    const std::optional<RelayOfficeRow> office = agent_.office(ns);
    if (!office) return refuse(-4, "Cliente não cadastrado: " + ns);
    if (!office->MsgBloqueio.empty()) return refuse(-3, office->MsgBloqueio);
    if (!office->AgenteAtivo) return refuse(-1, "Tarvik não executando no cliente");

    const std::string wanted = Upper(Trim(usuario));
    // Throttling and sessions use the office's stored NS, not the request text, so both spellings
    // of one office share a key.
    const std::string key = office->NS + "\n" + wanted;
    const auto now = LoginThrottle::Clock::now();
    // A throttled key is refused before the user list or the password is looked at.
    if (const std::chrono::seconds left = throttle_.waitLeft(key, now); left.count() > 0)
        return refuse(-6, "Muitas tentativas com senha inválida: aguarde " + std::to_string(left.count()) +
                              " s para tentar de novo");

    const std::vector<UserRow> users = agent_.users();
    const auto user = std::find_if(users.begin(), users.end(), [&](const UserRow& row) {
        return Upper(Trim(row.text("Codigo"))) == wanted;
    });
    // A user is refused as inactive only when the row has a non-blank Ativo value that reads
    // false; a missing or blank Ativo counts as active.
    const bool inactive = user != users.end() && user->has("Ativo") && !Trim(user->text("Ativo")).empty() &&
                          !user->flag("Ativo");
    const bool unknown = user == users.end() || inactive;
    // Unknown users and wrong passwords both count as failures for the throttle. The password
    // check only runs when a matching user was found.
    if (unknown || !agent_.passwordMatches(user->text("Codigo"), senha)) {
        const LoginThrottle::Failure failure = throttle_.failed(key, now);
        options_.log("orvalis-demo-office: login refused for " + office->NS + "/" + wanted +
                     (peer.empty() ? "" : " from " + std::string(peer)) + ": " +
                     (unknown ? "unknown user" : "wrong password") + ", failure " +
                     std::to_string(failure.inARow) + " in a row; next try in " +
                     std::to_string(failure.wait.count()) + " s");
        return unknown ? refuse(-7, "Usuário desconhecido: " + usuario) : refuse(-6, "Senha inválida");
    }
    // A successful login resets the throttle for this key. Repeated logins add nothing new to the
    // set, since it keeps one entry per key.
    throttle_.succeeded(key);

    {
        const std::lock_guard lock(sessionsMutex_);
        sessions_.insert(key);
    }
    std::vector<UserRow> doctors;
    std::copy_if(users.begin(), users.end(), std::back_inserter(doctors),
                 [](const UserRow& row) { return row.flag("Medico"); });
    // `user` is valid here because the unknown case has already returned. The answer lists every
    // user flagged Medico.
    return ClasseClienteXml(0, "", &*office, &*user, doctors);
}

// Repeats the login's office checks, but throws instead of answering, and replaces the password
// check with the session check (-2). The user is trimmed and upper-cased, so it matches the
// session key stored by login.
RelayService::Access RelayService::admit(const SoapCall& call) {
    Access access;
    const std::string ns = Upper(Trim(call.text("NS")));
    access.usuario = Upper(Trim(call.text("Usuario")));
    if (call.text("PWD") != kPWD) throw OfficeError("Senha de acesso ao serviço inválida", -5);
    call.text("Origem");
    std::optional<RelayOfficeRow> office = agent_.office(ns);
    if (!office) throw OfficeError("Cliente não cadastrado: " + ns, -4);
    if (!office->MsgBloqueio.empty()) throw OfficeError(office->MsgBloqueio, -3);
    if (!office->AgenteAtivo) throw OfficeError("Tarvik não executando no cliente", -1);
    if (!loggedIn(office->NS, access.usuario))
        throw OfficeError("Usuário " + access.usuario + " não está conectado ao cliente " + office->NS +
                              ". Efetue o login novamente.",
                          -2);
    access.office = std::move(*office);
    return access;
}

// Example: AtrasoSegundos 2.5 with a TimeOut of 20 sleeps 2.5 s and returns start + 20 s, leaving
// 17.5 s for the work. AtrasoSegundos 30 sleeps the full 20 s and then throws TimedOut. A delay of
// 0 or less skips the sleep.
Deadline RelayService::wait(const RelayOfficeRow& office, int timeOut) {
    const auto start = std::chrono::steady_clock::now();
    const auto limit = start + std::chrono::seconds(timeOut);
    const bool tooSlow = office.AtrasoSegundos > timeOut;
    const auto delay = tooSlow ? std::chrono::steady_clock::duration(std::chrono::seconds(timeOut))
                               : std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(office.AtrasoSegundos));
    if (delay.count() > 0) {
        std::unique_lock lock(stopMutex_);
        // wait_for returns true only when stop() set stopping_, which cuts the sleep short with
        // TimedOut.
        if (stopped_.wait_for(lock, delay, [this] { return stopping_; })) throw TimedOut();
    }
    if (tooSlow) throw TimedOut();
    return limit;
}

RelayService::Work RelayService::begin(const SoapCall& call, int timeOut) {
    Access access = admit(call);
    const Deadline deadline = wait(access.office, timeOut);
    // The slot is taken after the delay, so a slow office's sleep holds no slot. The slot key is
    // per office and user, and waiting for a slot is bounded by the same deadline. The slot stays
    // in the returned Work while the operation runs.
    TaskSlots::Slot slot = slots_.take(access.office.NS + "\n" + access.usuario, deadline);
    return {std::move(access), deadline, std::move(slot)};
}

std::string RelayService::task(const SoapCall& call) {
    const std::string& tipo = call.text("TipoComando");
    const std::string& comando = call.text("Comando");
    call.text("Parametro");
    // A result is sent as bytes when the caller asks for it or when the agent's answer is binary.
    const bool bytes = call.integer("TipoResultado") == 1;
    // This operation reads its time limit from "Timeout"; the others read "TimeOut".
    const int timeOut = TimeOutOf(call, "Timeout");
    try {
        const Work work = begin(call, timeOut);
        const Access& access = work.access;
        const Deadline deadline = work.deadline;
        const AgentAnswer answer = agent_.runTask(access.office.NS, tipo, comando, deadline);
        return Resultado(0, answer.content, bytes || answer.bytes);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

std::string RelayService::userDetail(const SoapCall& call) {
    const bool bytes = call.integer("TipoResultado") == 1;
    const int timeOut = TimeOutOf(call, "TimeOut");
    try {
        const Work work = begin(call, timeOut);
        const Access& access = work.access;
        const Deadline deadline = work.deadline;
        // Returns the detail of the calling user only, since the name comes from the admitted
        // session.
        return Resultado(0, agent_.userDetail(access.usuario, deadline), bytes);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

std::string RelayService::patientPhoto(const SoapCall& call) {
    // The requested width, height and result type are read but do not change the answer; the photo
    // is always sent as bytes.
    const int codPaciente = call.integer("CodPaciente");
    call.integer("LarguraImagem");
    call.integer("AlturaImagem");
    call.integer("TipoResultado");
    const int timeOut = TimeOutOf(call, "TimeOut");
    try {
        // `work` is not otherwise used, but it keeps the admission, the delay and the slot in
        // force for this call.
        const Work work = begin(call, timeOut);
        const std::optional<std::string> photo = agent_.patientPhoto(codPaciente);
        if (!photo) throw OfficeError("Paciente " + std::to_string(codPaciente) + " sem foto");
        return Resultado(0, *photo, true);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

std::string RelayService::sendMessage(const SoapCall& call) {
    const std::string& estacao = call.text("EstacaoOrigem");
    const std::string& destino = call.text("Destino");
    const std::string& tipoDestino = call.text("TipoDestino");
    const std::string& mensagem = call.text("Mensagem");
    const bool bytes = call.integer("TipoResultado") == 1;
    const int timeOut = TimeOutOf(call, "TimeOut");
    try {
        const Work work = begin(call, timeOut);
        const Access& access = work.access;
        // Only destination type U is accepted, compared after trim and upper-case. The check comes
        // after begin, so admission refusals take precedence.
        if (Upper(Trim(tipoDestino)) != "U")
            throw OfficeError("Tipo de destino não aceito: '" + tipoDestino + "' (somente U, usuário)");
        // The date comes from options_.today, fixed when the service is built, while the time is
        // the current clock.
        agent_.sendMessage(access.usuario, estacao, Upper(Trim(destino)), mensagem, FormatYmd(options_.today),
                           FormatShortTime(Now()));
        return Resultado(0, "Mensagem enviada", bytes);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

std::string RelayService::deleteMessage(const SoapCall& call) {
    const std::string& data = call.text("DataMensagem");
    const std::string& hora = call.text("HoraMensagem");
    const bool bytes = call.integer("TipoResultado") == 1;
    const int timeOut = TimeOutOf(call, "TimeOut");
    try {
        const Work work = begin(call, timeOut);
        const Access& access = work.access;
        // The message is identified by the caller, date and time exactly as received, with no
        // trimming.
        agent_.deleteMessage(access.usuario, data, hora);
        return Resultado(0, "Mensagem eliminada", bytes);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

std::string RelayService::agendaList(const SoapCall& call) {
    const bool bytes = call.integer("TipoResultado") == 1;
    const int timeOut = TimeOutOf(call, "TimeOut");
    try {
        const Work work = begin(call, timeOut);
        const Access& access = work.access;
        // The office row from admission decides which agendas are listed.
        return Resultado(0, Lines("Agendas", agent_.agendas(access.office)), bytes);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

std::string RelayService::smsAppointments(const SoapCall& call) {
    const std::string& nomes = call.text("NomeAgenda");
    const std::string& inicial = call.text("DtInicial");
    const std::string& final = call.text("DtFinal");
    call.text("TipoSMS");
    call.text("Params");
    const bool bytes = call.integer("TipoResultado") == 1;
    const int timeOut = TimeOutOf(call, "TimeOut");
    try {
        const Work work = begin(call, timeOut);
        const Access& access = work.access;
        const Deadline deadline = work.deadline;
        // The agenda names and the date range go to the agent untouched.
        return Resultado(0, agent_.appointmentsForSms(access.office, nomes, inicial, final, deadline), bytes);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

std::string RelayService::waitingListNames(const SoapCall& call) {
    const bool bytes = call.integer("TipoResultado") == 1;
    const int timeOut = TimeOutOf(call, "TimeOut");
    try {
        const Work work = begin(call, timeOut);
        const Access& access = work.access;
        // The user row is looked up again because admission only checks the session, not that the
        // user still exists.
        const std::optional<UserRow> user = agent_.user(access.usuario);
        if (!user) throw OfficeError("Usuário desconhecido: " + access.usuario);
        return Resultado(0, Lines("Listas de espera", agent_.waitingLists(access.office.NS, *user)), bytes);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

std::string RelayService::waitingList(const SoapCall& call) {
    const std::string nome = Upper(Trim(call.text("NomeEspera")));
    const bool bytes = call.integer("TipoResultado") == 1;
    const int timeOut = TimeOutOf(call, "TimeOut");
    try {
        const Work work = begin(call, timeOut);
        const Access& access = work.access;
        const Deadline deadline = work.deadline;
        const std::optional<UserRow> user = agent_.user(access.usuario);
        if (!user) throw OfficeError("Usuário desconhecido: " + access.usuario);
        std::vector<std::string> lists = agent_.waitingLists(access.office.NS, *user);
        // An empty name asks for every list the user sees.
        if (!nome.empty()) {
            // The requested name must match one of the user's lists exactly, after its own trim
            // and upper-case.
            if (std::find(lists.begin(), lists.end(), nome) == lists.end())
                throw OfficeError("Lista de espera não disponível para o usuário: " + nome);
            lists = {nome};
        }
        // The waiting patients are read for options_.today.
        return Resultado(0, agent_.waitingPatients(lists, FormatIsoDate(options_.today), deadline), bytes);
    } catch (const OfficeError& error) {
        return Failure(error);
    }
}

} // namespace orvalis::demo
