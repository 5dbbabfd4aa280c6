#pragma once

#include <stdexcept>

namespace orvalis {

// A relay call that did not come back with an answer: no connection, a time-out, an HTTP error, a SOAP
// fault, a body that is not the expected XML. what() is a readable Portuguese text (Windows-1252) that
// the callers show after "Erro ao acessar servidor: ".
class RemoteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvalis
