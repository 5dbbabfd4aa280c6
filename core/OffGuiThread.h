#pragma once

#include "core/PendingWork.h"
#include "core/Ui.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace orvalis {

// Runs `work` (a network transfer) on a thread of its own and returns its result, or throws what it
// threw, once it is done; meanwhile `ui` keeps the windows painting. The caller stays sequential. Without
// a Ui (a command-line tool) the work runs here.
template <typename Work> std::invoke_result_t<Work&> RunOffGuiThread(Ui* ui, Work&& work) {
    using Result = std::invoke_result_t<Work&>;
    if (!ui) return work();
    if constexpr (std::is_void_v<Result>) {
        PendingWork pending([&work] { work(); });
        ui->await(pending);
        pending.wait();
        pending.rethrow();
    } else {
        std::optional<Result> result;
        PendingWork pending([&work, &result] { result.emplace(work()); });
        ui->await(pending);
        pending.wait();
        pending.rethrow();
        return std::move(*result);
    }
}

} // namespace orvalis
