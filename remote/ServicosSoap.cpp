/*
 * Sends the relay service's SOAP operations over a pool of HTTP transports and turns each HTTP
 * answer into a response body or a RemoteError. Each Consumidor operation lists its named
 * parameters in a fixed order, goes through call, and reads the body into a record. The ones with
 * a Preparar twin build their Chamada there, so the request text matches one built ahead.
 * Antecipar posts several Chamadas in parallel and parks each outcome in ahead_ under its request
 * text, where a later call with identical text takes it instead of posting. mutex_ guards the pool
 * counters, the limit and ahead_.
 */
#include "remote/ServicosSoap.h"

#include "core/Cancellation.h"
#include "core/OffGuiThread.h"
#include "remote/RemoteError.h"
#include "remote/SoapEnvelope.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <thread>

namespace orvalis {
namespace {

// Readable Portuguese text for the HTTP statuses that call puts in parentheses after the number;
// any other status gives "", and the message keeps just the number.
std::string_view HttpReason(long status) {
    switch (status) {
    case 400:
        return "Requisi\xE7\xE3o inv\xE1lida";
    case 401:
        return "Acesso n\xE3o autorizado";
    case 403:
        return "Acesso negado";
    case 404:
        return "Servi\xE7o n\xE3o encontrado";
    case 405:
        return "M\xE9todo n\xE3o permitido";
    case 408:
        return "Tempo esgotado no servidor";
    case 413:
        return "Chamada grande demais";
    case 500:
        return "Erro interno do servidor";
    case 502:
        return "Gateway inv\xE1lido";
    case 503:
        return "Servi\xE7o indispon\xEDvel";
    case 504:
        return "Tempo esgotado no gateway";
    default:
        return {};
    }
}

} // namespace

// Transports are made on demand by the curl factory, so the pool grows to as many as the
// calls-in-flight limit lets run at once.
ServicosSoap::ServicosSoap(RelayEndpoint endpoint)
    : ServicosSoap(std::move(endpoint), [] { return MakeCurlTransport(); }) {}

ServicosSoap::ServicosSoap(RelayEndpoint endpoint, std::unique_ptr<HttpTransport> transport)
    : endpoint_(std::move(endpoint)) {
    // With one given transport and no factory, acquireTransport only proceeds when this transport
    // is idle, so calls run one at a time whatever the limit says.
    idle_.push_back(std::move(transport));
}

// The pool starts empty; each transport comes from the factory when no idle one is left and the
// limit allows another.
ServicosSoap::ServicosSoap(RelayEndpoint endpoint, TransportFactory factory)
    : endpoint_(std::move(endpoint)), factory_(std::move(factory)) {}

void ServicosSoap::setCallsInFlight(int calls) {
    const std::lock_guard lock(mutex_);
    // Clamped to 1..kMaxCallsInFlight, so 0 or a negative value becomes 1; the notify lets waiters
    // recheck against a raised limit.
    callsInFlight_ = std::clamp(calls, 1, kMaxCallsInFlight);
    transportFreed_.notify_all();
}

int ServicosSoap::callsInFlight() const {
    const std::lock_guard lock(mutex_);
    return callsInFlight_;
}

std::unique_ptr<HttpTransport> ServicosSoap::acquireTransport() {
    std::unique_lock lock(mutex_);
    // busy_ counts every transport handed out, including one whose factory call is still running,
    // so the limit holds while creation runs unlocked; without a factory the wait also needs an
    // idle transport.
    transportFreed_.wait(lock, [this] { return busy_ < callsInFlight_ && (!idle_.empty() || factory_); });
    ++busy_;
    if (!idle_.empty()) {
        std::unique_ptr<HttpTransport> transport = std::move(idle_.back());
        idle_.pop_back();
        return transport;
    }
    // The factory runs without the lock so a slow creation does not hold up releases or other
    // acquisitions; if it throws, the slot reserved by ++busy_ is given back and waiters are woken
    // before rethrowing.
    lock.unlock();
    try {
        return factory_();
    } catch (...) {
        lock.lock();
        --busy_;
        transportFreed_.notify_all();
        throw;
    }
}

// Each acquired transport must come back here once, after success or failure alike, or busy_ stays
// high and later acquisitions wait forever; a factory-made transport joins idle_ here, which is
// how the pool grows.
void ServicosSoap::releaseTransport(std::unique_ptr<HttpTransport> transport) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(transport));
    --busy_;
    transportFreed_.notify_all();
}

HttpResponse ServicosSoap::post(const Chamada& chamada) {
    // The time allowed for the answer is the task expiry in seconds, with negatives read as 0,
    // plus limits_.margin, but at least 1 s; an expiry of -5 with a zero margin gives 1 s.
    const std::chrono::seconds firstByte = std::max(
        std::chrono::seconds(std::max(chamada.taskExpiry, 0)) + limits_.margin, std::chrono::seconds(1));
    std::unique_ptr<HttpTransport> transport = acquireTransport();
    try {
        // The SOAP action is the namespace followed by the operation name; the post runs with no
        // lock held, so other calls proceed meanwhile.
        HttpResponse response = transport->post(endpoint_.url, endpoint_.ns + chamada.operation,
                                                chamada.request, limits_.connect, firstByte);
        releaseTransport(std::move(transport));
        return response;
    } catch (...) {
        // The transport goes back to the pool before the exception propagates, keeping busy_
        // balanced.
        releaseTransport(std::move(transport));
        throw;
    }
}

// The envelope is built here, once, so its text can serve as the key that matches a call to an
// outcome Antecipar stored.
ServicosSoap::Chamada ServicosSoap::prepare(std::string_view operation, std::span<const SoapParam> params,
                                            int taskExpiry) const {
    return {std::string(operation), BuildSoapRequest(endpoint_.ns, operation, params), taskExpiry};
}

ServicosSoap::Antecipadas::~Antecipadas() {
    // Outcomes nobody claimed through call are erased so they do not stay in ahead_; a moved-from
    // or early-returned handle has an empty list and erases nothing.
    if (!requests_.empty()) servicos_.drop(requests_);
}

ServicosSoap::Antecipadas::Antecipadas(Antecipadas&& other) noexcept
    : servicos_(other.servicos_), requests_(std::move(other.requests_)) {
    // Clearing the source's list keeps its destructor from dropping the entries this handle now
    // owns.
    other.requests_.clear();
}

// Erases at most one entry per listed request under the lock; entries already taken by call are
// simply not found.
void ServicosSoap::drop(const std::vector<std::string>& requests) {
    const std::lock_guard lock(mutex_);
    for (const std::string& request : requests)
        if (const auto found = ahead_.find(request); found != ahead_.end()) ahead_.erase(found);
}

// Sends the Chamadas concurrently ahead of their calls and returns a handle listing their
// requests. With fewer than two to run together, because there are fewer than two Chamadas or the
// limit is 1, nothing is sent and the handle is empty, so the later calls post as usual. Example:
// five Chamadas with a limit of 3 run on three threads that share the five posts.
ServicosSoap::Antecipadas ServicosSoap::Antecipar(std::vector<Chamada> chamadas) {
    Antecipadas antecipadas(*this);
    const std::size_t together = std::min(chamadas.size(), static_cast<std::size_t>(callsInFlight()));
    if (together < 2) return antecipadas;
    std::vector<Outcome> outcomes(chamadas.size());
    RunOffGuiThread(waiter_, [&] {
        // Every sender obeys the cancel of the call that waits for them.
        const std::atomic<bool>* cancel = CurrentCancelFlag();
        // next++ hands each index to exactly one sender, and a sender stops once its index reaches
        // the count, so each Chamada is posted once however the threads interleave.
        std::atomic<std::size_t> next{0};
        const auto send = [&] {
            std::optional<CancelScope> scope;
            if (cancel) scope.emplace(*cancel);
            for (std::size_t i = next++; i < chamadas.size(); i = next++) {
                try {
                    outcomes[i].response = post(chamadas[i]);
                } catch (...) {
                    // A failure is kept as an exception pointer rather than thrown, so one failed
                    // post neither stops the other posts nor escapes a std::thread, which would
                    // terminate the program.
                    outcomes[i].failure = std::current_exception();
                }
            }
        };
        std::vector<std::thread> senders;
        // k starts at 1 because the current thread sends too, so together - 1 extra threads run.
        for (std::size_t k = 1; k < together; ++k)
            senders.emplace_back(send);
        send();
        for (std::thread& sender : senders)
            sender.join();
    });
    // Outcomes are published only after every sender has joined; a failed post is stored as well
    // and rethrown by the call that takes it.
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < chamadas.size(); ++i) {
        // The request is copied into the handle's list before it is moved into ahead_ as the key;
        // swapping these two lines would list emptied text.
        antecipadas.requests_.push_back(chamadas[i].request);
        ahead_.emplace(std::move(chamadas[i].request), std::move(outcomes[i]));
    }
    return antecipadas;
}

std::string ServicosSoap::call(std::string_view operation, std::span<const SoapParam> params,
                               int taskExpiry) {
    // Builds the Chamada afresh, so it matches a stored outcome only when the envelope text is
    // identical.
    return call(prepare(operation, params, taskExpiry));
}

std::string ServicosSoap::call(const Chamada& chamada) {
    // A stored outcome for identical request text is taken out under the lock, so it serves one
    // call only; a second identical call posts again.
    std::optional<Outcome> sentAhead;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = ahead_.find(chamada.request); found != ahead_.end()) {
            sentAhead = std::move(found->second);
            ahead_.erase(found);
        }
    }
    // A failed post sent ahead is rethrown as stored, not retried.
    if (sentAhead && sentAhead->failure) std::rethrow_exception(sentAhead->failure);
    HttpResponse response =
        sentAhead ? std::move(sentAhead->response) : RunOffGuiThread(waiter_, [&] { return post(chamada); });
    if (response.status == 200) return std::move(response.body);
    // Any status but 200 is an error: a SOAP fault text in the body wins; otherwise the message is
    // "Erro HTTP" and the number, with HttpReason in parentheses when it has one, so status 418
    // gives just "Erro HTTP 418".
    if (std::optional<std::string> fault = SoapFaultText(std::move(response.body)))
        throw RemoteError(std::move(*fault));
    const std::string_view reason = HttpReason(response.status);
    throw RemoteError("Erro HTTP " + std::to_string(response.status) +
                      (reason.empty() ? std::string() : " (" + std::string(reason) + ")"));
}

ClasseCliente ServicosSoap::ConsumidorEfetuarLogin(const std::string& NS, const std::string& Usuario,
                                                   const std::string& SenhaUsuario, const std::string& Origem,
                                                   const std::string& PWD, int taskExpiry) {
    // The order of the array is the order of the elements in the request; the body is read as a
    // ClasseCliente, with the operation name handed to the reader.
    static constexpr std::string_view kOperation = "ConsumidorEfetuarLogin";
    const std::array params = {TextParam("NS", NS), TextParam("Usuario", Usuario),
                               TextParam("SenhaUsuario", SenhaUsuario), TextParam("Origem", Origem),
                               TextParam("PWD", PWD)};
    return ReadClasseCliente(call(kOperation, params, taskExpiry), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorEnviarTarefaAguardarRetorno(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    const std::string& TipoComando, const std::string& Comando, const std::string& Parametro,
    int TipoResultado, int Timeout) {
    // Goes through PrepararTarefa so that a Chamada built for Antecipar and this call have the
    // same request text and the stored outcome is found.
    return ReadClasseResultado(call(PrepararTarefa(NS, Usuario, PWD, Origem, TipoComando, Comando, Parametro,
                                                   TipoResultado, Timeout)),
                               "ConsumidorEnviarTarefaAguardarRetorno");
}

ServicosSoap::Chamada ServicosSoap::PrepararTarefa(const std::string& NS, const std::string& Usuario,
                                                   const std::string& PWD, const std::string& Origem,
                                                   const std::string& TipoComando, const std::string& Comando,
                                                   const std::string& Parametro, int TipoResultado,
                                                   int Timeout) const {
    static constexpr std::string_view kOperation = "ConsumidorEnviarTarefaAguardarRetorno";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               TextParam("TipoComando", TipoComando),
                               TextParam("Comando", Comando),
                               TextParam("Parametro", Parametro),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("Timeout", Timeout)};
    // Timeout is sent as a parameter and also serves as the task expiry that sets how long post
    // waits for the answer.
    return prepare(kOperation, params, Timeout);
}

ClasseResultado ServicosSoap::ConsumidorGeralObterDetalheUsuario(const std::string& NS,
                                                                 const std::string& Usuario,
                                                                 const std::string& PWD,
                                                                 const std::string& Origem, int TipoResultado,
                                                                 int TimeOut) {
    // Element names go into the request as spelled, TimeOut here against Timeout in
    // PrepararTarefa; the same TimeOut value is the task expiry.
    static constexpr std::string_view kOperation = "ConsumidorGeralObterDetalheUsuario";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    return ReadClasseResultado(call(kOperation, params, TimeOut), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorPacienteObterImagemPrincipalFichaPaciente(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    int CodPaciente, int LarguraImagem, int AlturaImagem, int TipoResultado, int TimeOut) {
    // Built through PrepararImagemPrincipalFichaPaciente so the request text matches one sent
    // ahead.
    return ReadClasseResultado(
        call(PrepararImagemPrincipalFichaPaciente(NS, Usuario, PWD, Origem, CodPaciente, LarguraImagem,
                                                  AlturaImagem, TipoResultado, TimeOut)),
        "ConsumidorPacienteObterImagemPrincipalFichaPaciente");
}

ServicosSoap::Chamada ServicosSoap::PrepararImagemPrincipalFichaPaciente(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    int CodPaciente, int LarguraImagem, int AlturaImagem, int TipoResultado, int TimeOut) const {
    // The integer parameters go in as IntParam elements after the four text ones, in this order.
    static constexpr std::string_view kOperation = "ConsumidorPacienteObterImagemPrincipalFichaPaciente";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               IntParam("CodPaciente", CodPaciente),
                               IntParam("LarguraImagem", LarguraImagem),
                               IntParam("AlturaImagem", AlturaImagem),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    return prepare(kOperation, params, TimeOut);
}

ClasseResultado ServicosSoap::ConsumidorMensagemEnviarMensagem(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    const std::string& EstacaoOrigem, const std::string& Destino, const std::string& TipoDestino,
    const std::string& Mensagem, int TipoResultado, int TimeOut) {
    // Built inline with no Preparar twin; call still looks up ahead_ by the envelope text it
    // builds.
    static constexpr std::string_view kOperation = "ConsumidorMensagemEnviarMensagem";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               TextParam("EstacaoOrigem", EstacaoOrigem),
                               TextParam("Destino", Destino),
                               TextParam("TipoDestino", TipoDestino),
                               TextParam("Mensagem", Mensagem),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    return ReadClasseResultado(call(kOperation, params, TimeOut), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorMensagemEliminarMensagem(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    const std::string& DataMensagem, const std::string& HoraMensagem, int TipoResultado, int TimeOut) {
    // DataMensagem and HoraMensagem are sent as the text given, with no date conversion here.
    static constexpr std::string_view kOperation = "ConsumidorMensagemEliminarMensagem";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               TextParam("DataMensagem", DataMensagem),
                               TextParam("HoraMensagem", HoraMensagem),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    return ReadClasseResultado(call(kOperation, params, TimeOut), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorAgendaObterListaAgendasUsuario(const std::string& NS,
                                                                       const std::string& Usuario,
                                                                       const std::string& PWD,
                                                                       const std::string& Origem,
                                                                       int TipoResultado, int TimeOut) {
    static constexpr std::string_view kOperation = "ConsumidorAgendaObterListaAgendasUsuario";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    return ReadClasseResultado(call(kOperation, params, TimeOut), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorAgendaObterAgendamentosParaSMS(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    const std::string& NomeAgenda, const std::string& DtInicial, const std::string& DtFinal,
    const std::string& TipoSMS, const std::string& Params, int TipoResultado, int TimeOut) {
    // DtInicial and DtFinal go in as text, unchecked; TimeOut again doubles as the task expiry.
    static constexpr std::string_view kOperation = "ConsumidorAgendaObterAgendamentosParaSMS";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               TextParam("NomeAgenda", NomeAgenda),
                               TextParam("DtInicial", DtInicial),
                               TextParam("DtFinal", DtFinal),
                               TextParam("TipoSMS", TipoSMS),
                               TextParam("Params", Params),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    return ReadClasseResultado(call(kOperation, params, TimeOut), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorEsperaObterListasEsperaUsuario(const std::string& NS,
                                                                       const std::string& Usuario,
                                                                       const std::string& PWD,
                                                                       const std::string& Origem,
                                                                       int TipoResultado, int TimeOut) {
    // Built through PrepararListasEsperaUsuario, whose Chamada can also be sent ahead with
    // Antecipar.
    return ReadClasseResultado(
        call(PrepararListasEsperaUsuario(NS, Usuario, PWD, Origem, TipoResultado, TimeOut)),
        "ConsumidorEsperaObterListasEsperaUsuario");
}

ServicosSoap::Chamada ServicosSoap::PrepararListasEsperaUsuario(const std::string& NS,
                                                                const std::string& Usuario,
                                                                const std::string& PWD,
                                                                const std::string& Origem, int TipoResultado,
                                                                int TimeOut) const {
    static constexpr std::string_view kOperation = "ConsumidorEsperaObterListasEsperaUsuario";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    // TimeOut doubles as the task expiry, so post waits that long plus the margin for the answer.
    return prepare(kOperation, params, TimeOut);
}

ClasseResultado ServicosSoap::ConsumidorEsperaObterListaEspera(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    const std::string& NomeEspera, int TipoResultado, int TimeOut) {
    // Built through PrepararListaEspera so it can match a Chamada sent ahead with the same
    // NomeEspera and other values.
    return ReadClasseResultado(
        call(PrepararListaEspera(NS, Usuario, PWD, Origem, NomeEspera, TipoResultado, TimeOut)),
        "ConsumidorEsperaObterListaEspera");
}

ServicosSoap::Chamada ServicosSoap::PrepararListaEspera(const std::string& NS, const std::string& Usuario,
                                                        const std::string& PWD, const std::string& Origem,
                                                        const std::string& NomeEspera, int TipoResultado,
                                                        int TimeOut) const {
    static constexpr std::string_view kOperation = "ConsumidorEsperaObterListaEspera";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               TextParam("NomeEspera", NomeEspera),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    // prepare builds the envelope now; the Chamada carries the operation name, that text and
    // TimeOut as its expiry.
    return prepare(kOperation, params, TimeOut);
}

} // namespace orvalis
