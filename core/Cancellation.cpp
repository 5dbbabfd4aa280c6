/*
 * Keeps one cancel-flag pointer per thread; each CancelScope installs its flag and restores the
 * previous pointer on destruction, so scopes nest.
 */
#include "core/Cancellation.h"

namespace orvalis {
namespace {

thread_local const std::atomic<bool>* tCancel = nullptr;

} // namespace

bool CancelRequested() {
    return tCancel && tCancel->load(std::memory_order_relaxed);
}

const std::atomic<bool>* CurrentCancelFlag() {
    return tCancel;
}

CancelScope::CancelScope(const std::atomic<bool>& flag) : previous_(tCancel) {
    tCancel = &flag;
}

CancelScope::~CancelScope() {
    tCancel = previous_;
}

} // namespace orvalis
