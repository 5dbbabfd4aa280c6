/*
 * Blocks the calling thread until the work is done, showing nothing.
 */
#include "core/Ui.h"

#include "core/PendingWork.h"

namespace orvalis {

void Ui::await(PendingWork& work) {
    work.wait();
}

} // namespace orvalis
