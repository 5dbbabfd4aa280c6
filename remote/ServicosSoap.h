#pragma once

#include "remote/HttpTransport.h"
#include "remote/Records.h"
#include "remote/RelayEndpoint.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

struct SoapParam;
class Ui;

// How long a call may wait: connecting, and the task expiry plus a margin for the relay until the
// answer begins; the transport bounds the pauses of the transfer that follows.
struct RelayCallLimits {
    std::chrono::seconds connect{15};
    std::chrono::seconds margin{30};
};

// The client of the relay service: SOAP 1.1 document/literal over HTTP POST. Every text argument and
// result is Windows-1252; the envelopes are UTF-8. Each call throws RemoteError when no answer comes
// back (transport failure, time-out, HTTP error, SOAP fault, malformed or truncated XML, missing
// response element). A call waits at most its task expiry plus 30 seconds for the answer to begin,
// connecting at most 15.
class ServicosSoap {
public:
    using TransportFactory = std::function<std::unique_ptr<HttpTransport>()>;

    // A libcurl transport for each call in flight.
    explicit ServicosSoap(RelayEndpoint endpoint);
    // Every call on this one transport, one at a time.
    ServicosSoap(RelayEndpoint endpoint, std::unique_ptr<HttpTransport> transport);
    // A transport (a connection of its own) from `factory` for each call in flight.
    ServicosSoap(RelayEndpoint endpoint, TransportFactory factory);

    const RelayEndpoint& endpoint() const { return endpoint_; }
    // Tests shorten the limits; the program keeps the defaults.
    void setCallLimits(RelayCallLimits limits) { limits_ = limits; }
    // Calls then wait on another thread, through `ui`, so the windows keep painting and the user may
    // cancel; without one (a command-line tool) a call waits here.
    void setWaiter(Ui* ui) { waiter_ = ui; }

    // At most this many calls on the wire at once, 1 to kMaxCallsInFlight; with 1 every call goes out
    // after the answer to the one before, in the order the program makes them.
    static constexpr int kMaxCallsInFlight = 8;
    void setCallsInFlight(int calls);
    int callsInFlight() const;

    // A call ready to go out ahead of its turn.
    struct Chamada {
        std::string operation;
        std::string request; // the envelope
        int taskExpiry = 0;
    };
    Chamada PrepararTarefa(const std::string& NS, const std::string& Usuario, const std::string& PWD,
                           const std::string& Origem, const std::string& TipoComando,
                           const std::string& Comando, const std::string& Parametro, int TipoResultado,
                           int Timeout) const;
    Chamada PrepararImagemPrincipalFichaPaciente(const std::string& NS, const std::string& Usuario,
                                                 const std::string& PWD, const std::string& Origem,
                                                 int CodPaciente, int LarguraImagem, int AlturaImagem,
                                                 int TipoResultado, int TimeOut) const;
    Chamada PrepararListasEsperaUsuario(const std::string& NS, const std::string& Usuario,
                                        const std::string& PWD, const std::string& Origem, int TipoResultado,
                                        int TimeOut) const;
    Chamada PrepararListaEspera(const std::string& NS, const std::string& Usuario, const std::string& PWD,
                                const std::string& Origem, const std::string& NomeEspera, int TipoResultado,
                                int TimeOut) const;

    // The answers of calls sent ahead; those no call took are dropped with it, so a later call never
    // reads an old answer.
    class Antecipadas {
    public:
        explicit Antecipadas(ServicosSoap& servicos) : servicos_(servicos) {}
        ~Antecipadas();
        Antecipadas(Antecipadas&& other) noexcept;
        Antecipadas(const Antecipadas&) = delete;
        Antecipadas& operator=(const Antecipadas&) = delete;
        Antecipadas& operator=(Antecipadas&&) = delete;

    private:
        friend class ServicosSoap;
        ServicosSoap& servicos_;
        std::vector<std::string> requests_;
    };
    // Sends calls that do not depend on each other together (as many at once as callsInFlight allows)
    // and waits for all of them. Each later call with the same request then takes its answer, or its
    // failure, from here instead of the wire: the caller still handles them one by one in its own
    // order, so its messages read as if they had gone out one after another. With one call in flight
    // nothing goes ahead.
    [[nodiscard]] Antecipadas Antecipar(std::vector<Chamada> chamadas);

    // `taskExpiry` bounds the wait of the login, which carries no TimeOut of its own.
    ClasseCliente ConsumidorEfetuarLogin(const std::string& NS, const std::string& Usuario,
                                         const std::string& SenhaUsuario, const std::string& Origem,
                                         const std::string& PWD, int taskExpiry);
    ClasseResultado ConsumidorEnviarTarefaAguardarRetorno(const std::string& NS, const std::string& Usuario,
                                                          const std::string& PWD, const std::string& Origem,
                                                          const std::string& TipoComando,
                                                          const std::string& Comando,
                                                          const std::string& Parametro, int TipoResultado,
                                                          int Timeout);
    ClasseResultado ConsumidorGeralObterDetalheUsuario(const std::string& NS, const std::string& Usuario,
                                                       const std::string& PWD, const std::string& Origem,
                                                       int TipoResultado, int TimeOut);
    ClasseResultado ConsumidorPacienteObterImagemPrincipalFichaPaciente(
        const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
        int CodPaciente, int LarguraImagem, int AlturaImagem, int TipoResultado, int TimeOut);
    ClasseResultado ConsumidorMensagemEnviarMensagem(
        const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
        const std::string& EstacaoOrigem, const std::string& Destino, const std::string& TipoDestino,
        const std::string& Mensagem, int TipoResultado, int TimeOut);
    ClasseResultado ConsumidorMensagemEliminarMensagem(const std::string& NS, const std::string& Usuario,
                                                       const std::string& PWD, const std::string& Origem,
                                                       const std::string& DataMensagem,
                                                       const std::string& HoraMensagem, int TipoResultado,
                                                       int TimeOut);
    ClasseResultado ConsumidorAgendaObterListaAgendasUsuario(const std::string& NS,
                                                             const std::string& Usuario,
                                                             const std::string& PWD,
                                                             const std::string& Origem, int TipoResultado,
                                                             int TimeOut);
    ClasseResultado ConsumidorAgendaObterAgendamentosParaSMS(
        const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
        const std::string& NomeAgenda, const std::string& DtInicial, const std::string& DtFinal,
        const std::string& TipoSMS, const std::string& Params, int TipoResultado, int TimeOut);
    ClasseResultado ConsumidorEsperaObterListasEsperaUsuario(const std::string& NS,
                                                             const std::string& Usuario,
                                                             const std::string& PWD,
                                                             const std::string& Origem, int TipoResultado,
                                                             int TimeOut);
    ClasseResultado ConsumidorEsperaObterListaEspera(const std::string& NS, const std::string& Usuario,
                                                     const std::string& PWD, const std::string& Origem,
                                                     const std::string& NomeEspera, int TipoResultado,
                                                     int TimeOut);

private:
    struct Outcome {
        HttpResponse response;
        std::exception_ptr failure;
    };

    Chamada prepare(std::string_view operation, std::span<const SoapParam> params, int taskExpiry) const;
    // Sends the call, or takes its answer sent ahead, and returns the body of the answer; throws
    // RemoteError for a transport failure or an HTTP status other than 200.
    std::string call(const Chamada& chamada);
    std::string call(std::string_view operation, std::span<const SoapParam> params, int taskExpiry);
    // On this thread, on a free transport.
    HttpResponse post(const Chamada& chamada);
    std::unique_ptr<HttpTransport> acquireTransport();
    void releaseTransport(std::unique_ptr<HttpTransport> transport);
    void drop(const std::vector<std::string>& requests);

    RelayEndpoint endpoint_;
    RelayCallLimits limits_;
    Ui* waiter_ = nullptr;
    TransportFactory factory_; // none: the one transport is all there is

    mutable std::mutex mutex_; // guards what follows
    std::condition_variable transportFreed_;
    std::vector<std::unique_ptr<HttpTransport>> idle_;
    int busy_ = 0;
    int callsInFlight_ = 1;
    std::multimap<std::string, Outcome> ahead_; // by request
};

} // namespace orvalis
