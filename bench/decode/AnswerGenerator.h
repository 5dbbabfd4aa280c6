#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvalis::bench {

// The shapes of result table answers the decode benchmark reads.
//  mixed: 12 columns of integers, floats, dd/mm/yyyy dates and strings; 10-20 % of the strings hold
//         characters beyond ASCII (accents, Windows-1252's 0x80-0x9F row such as the euro sign and curly
//         quotes, and a few characters Windows-1252 lacks), 5 % carry escapes, some values are empty and
//         some strings are longer than their column size.
//  wide:  30 columns, 26 of them strings.
enum class AnswerShape { Mixed, WideText };

std::optional<AnswerShape> AnswerShapeNamed(std::string_view name);
std::string_view NameOf(AnswerShape shape);

// Result table text of at least `bytes` bytes (whole CR LF lines, UTF-8, no zero bytes): the header,
// then rows. The same shape, size and seed give the same bytes.
std::string GenerateAnswer(AnswerShape shape, std::size_t bytes, std::uint64_t seed);

} // namespace orvalis::bench
