#include "core/FileIo.h"
#include "shell/Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// The reader works on files; a file in memory-backed /dev/shm keeps the runs fast.
const std::string& ScratchFile() {
    static const std::string path = "/dev/shm/orvalis-fuzz-" + std::to_string(getpid()) + ".ini";
    return path;
}

} // namespace

// Orvalis.ini may be edited by hand. Reading never fails on its content, and a value written into any
// file reads back as written.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile();
    orvalis::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size));
    (void)orvalis::ReadRelayEndpoint(path);
    (void)orvalis::ReadSetting(path, "Geral", "Conta", 0);
    (void)orvalis::ReadSetting(path, "servidor", "urlrelay", "x");
    orvalis::WriteSetting(path, "Geral", "UltimaConta", "conta \xE9 1");
    if (orvalis::ReadSetting(path, "geral", "ultimaconta", "") != "conta \xE9 1") std::abort();
    unlink(path.c_str());
    return 0;
}
