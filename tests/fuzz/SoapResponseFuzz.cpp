#include "remote/RemoteError.h"
#include "remote/SoapEnvelope.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Any body the relay (or whatever answers in its place) sends: readers either give a record or throw
// RemoteError with a readable text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    try {
        (void)orvalis::ReadClasseResultado(body, "ConsumidorEnviarTarefaAguardarRetorno");
    } catch (const orvalis::RemoteError&) {
    }
    try {
        (void)orvalis::ReadClasseCliente(body, "ObterCliente");
    } catch (const orvalis::RemoteError&) {
    }
    (void)orvalis::SoapFaultText(body);
    return 0;
}
