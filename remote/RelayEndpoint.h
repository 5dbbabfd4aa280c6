#pragma once

#include <string>

namespace orvalis {

// Where the relay service is: the endpoint URL and the service's namespace URI (ending in "/").
struct RelayEndpoint {
    std::string url = "http://127.0.0.1:8390/tarvik/servicos.asmx";
    std::string ns = "http://orvalis.example/servicos/";
};

} // namespace orvalis
