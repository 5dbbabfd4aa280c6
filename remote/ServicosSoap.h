#pragma once

#include "remote/HttpTransport.h"
#include "remote/Records.h"
#include "remote/RelayEndpoint.h"

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orvalis {

struct SoapParam;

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
    explicit ServicosSoap(RelayEndpoint endpoint,
                          std::unique_ptr<HttpTransport> transport = MakeCurlTransport());

    const RelayEndpoint& endpoint() const { return endpoint_; }
    // Tests shorten the limits; the program keeps the defaults.
    void setCallLimits(RelayCallLimits limits) { limits_ = limits; }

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
    // Posts the request of `operation` and returns the body of its answer; throws RemoteError for a
    // transport failure or an HTTP status other than 200.
    std::string call(std::string_view operation, std::span<const SoapParam> params, int taskExpiry);

    RelayEndpoint endpoint_;
    std::unique_ptr<HttpTransport> transport_;
    RelayCallLimits limits_;
};

} // namespace orvalis
