#pragma once

#include <atomic>

namespace orvalis {

// What a call that the user cancelled fails with.
inline constexpr const char* kOperacaoCancelada = "Opera\xE7\xE3o cancelada pelo usu\xE1rio";

// Whether the user asked to cancel the work running on this thread; false on a thread that runs no
// cancellable work. Network transfers poll it, so a cancel reaches them without a handle to the work.
bool CancelRequested();
// The cancel request of this thread, for threads it starts to share; nullptr where there is none.
const std::atomic<bool>* CurrentCancelFlag();

// Makes `flag` the cancel request of this thread for the scope's lifetime.
class CancelScope {
public:
    explicit CancelScope(const std::atomic<bool>& flag);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

} // namespace orvalis
