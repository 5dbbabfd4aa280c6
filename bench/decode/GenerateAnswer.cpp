// Writes a generated result table answer to standard output:
//   generate-answer mixed|wide MEGABYTES [SEED]
#include "AnswerGenerator.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Succeeds only if the whole text is one number, so "12x", an empty string or an overflowing value
// all fail.
bool ReadNumber(std::string_view text, std::uint64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    using namespace orvalis::bench;
    std::uint64_t megabytes = 0;
    std::uint64_t seed = 1;
    // argv[2] is read only when argc >= 3, because a missing shape short-circuits the check first.
    const auto shape = argc >= 3 ? AnswerShapeNamed(argv[1]) : std::nullopt;
    if (!shape || !ReadNumber(argv[2], megabytes) || argc > 4 || (argc == 4 && !ReadNumber(argv[3], seed))) {
        std::fputs("usage: generate-answer mixed|wide MEGABYTES [SEED]\n", stderr);
        return 2;
    }
    const std::string answer = GenerateAnswer(*shape, megabytes << 20, seed);
    // Usage errors exit with 2, and write or flush failures exit with 1.
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0) {
        std::perror("generate-answer");
        return 1;
    }
    return 0;
}
