#include "SoapMessages.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Whatever a client posts to the demo relay: a request, or a SOAP fault to answer with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvalis::demo::SoapFault;
    try {
        const orvalis::demo::SoapCall call =
            orvalis::demo::ParseSoapCall(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)orvalis::demo::SoapAnswer(call.ns, call.operation, "");
        for (const auto& [name, value] : call.params) {
            try {
                (void)call.integer(name);
            } catch (const SoapFault&) {
            }
        }
    } catch (const SoapFault& fault) {
        (void)orvalis::demo::SoapFaultAnswer(fault);
    }
    return 0;
}
