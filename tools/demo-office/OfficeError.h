#pragma once

#include <stdexcept>

namespace orvalis::demo {

// A task the office could not carry out: the answer is a normal record with a non-zero Status and this
// readable (UTF-8) text, never a SOAP fault.
class OfficeError : public std::runtime_error {
public:
    explicit OfficeError(const std::string& text, int status = 1)
        : std::runtime_error(text), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

} // namespace orvalis::demo

namespace orvalis::demo {

// Status of an answer that did not come within the task's TimeOut.
inline constexpr int kStatusTimedOut = -10;

inline OfficeError TimedOut() {
    return OfficeError("Tempo de espera esgotado: o consultório não respondeu dentro do prazo da tarefa",
                       kStatusTimedOut);
}

} // namespace orvalis::demo
