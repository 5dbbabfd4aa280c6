#include "remote/ServicosSoap.h"

#include "remote/RemoteError.h"
#include "remote/SoapEnvelope.h"

#include <algorithm>
#include <array>

namespace orvalis {
namespace {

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

ServicosSoap::ServicosSoap(RelayEndpoint endpoint, std::unique_ptr<HttpTransport> transport)
    : endpoint_(std::move(endpoint)), transport_(std::move(transport)) {}

std::string ServicosSoap::call(std::string_view operation, std::span<const SoapParam> params,
                               int taskExpiry) {
    const std::string request = BuildSoapRequest(endpoint_.ns, operation, params);
    const std::chrono::seconds firstByte =
        std::max(std::chrono::seconds(std::max(taskExpiry, 0)) + limits_.margin, std::chrono::seconds(1));
    HttpResponse response = transport_->post(endpoint_.url, endpoint_.ns + std::string(operation), request,
                                             limits_.connect, firstByte);
    if (response.status == 200) return std::move(response.body);
    if (std::optional<std::string> fault = SoapFaultText(std::move(response.body)))
        throw RemoteError(std::move(*fault));
    const std::string_view reason = HttpReason(response.status);
    throw RemoteError("Erro HTTP " + std::to_string(response.status) +
                      (reason.empty() ? std::string() : " (" + std::string(reason) + ")"));
}

ClasseCliente ServicosSoap::ConsumidorEfetuarLogin(const std::string& NS, const std::string& Usuario,
                                                   const std::string& SenhaUsuario, const std::string& Origem,
                                                   const std::string& PWD, int taskExpiry) {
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
    return ReadClasseResultado(call(kOperation, params, Timeout), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorGeralObterDetalheUsuario(const std::string& NS,
                                                                 const std::string& Usuario,
                                                                 const std::string& PWD,
                                                                 const std::string& Origem, int TipoResultado,
                                                                 int TimeOut) {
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
    return ReadClasseResultado(call(kOperation, params, TimeOut), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorMensagemEnviarMensagem(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    const std::string& EstacaoOrigem, const std::string& Destino, const std::string& TipoDestino,
    const std::string& Mensagem, int TipoResultado, int TimeOut) {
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
    static constexpr std::string_view kOperation = "ConsumidorEsperaObterListasEsperaUsuario";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    return ReadClasseResultado(call(kOperation, params, TimeOut), kOperation);
}

ClasseResultado ServicosSoap::ConsumidorEsperaObterListaEspera(
    const std::string& NS, const std::string& Usuario, const std::string& PWD, const std::string& Origem,
    const std::string& NomeEspera, int TipoResultado, int TimeOut) {
    static constexpr std::string_view kOperation = "ConsumidorEsperaObterListaEspera";
    const std::array params = {TextParam("NS", NS),
                               TextParam("Usuario", Usuario),
                               TextParam("PWD", PWD),
                               TextParam("Origem", Origem),
                               TextParam("NomeEspera", NomeEspera),
                               IntParam("TipoResultado", TipoResultado),
                               IntParam("TimeOut", TimeOut)};
    return ReadClasseResultado(call(kOperation, params, TimeOut), kOperation);
}

} // namespace orvalis
