#include "ClientSql.h"
#include "SqlTokens.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// The SQL a client sends to the demo office: tokens join back to the text, and the translation gives
// a statement or a refusal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    if (const auto tokens = orvalis::demo::TokenizeSql(sql)) {
        std::string joined;
        for (const orvalis::demo::SqlToken& token : *tokens) {
            joined += token.text;
            if (token.kind == orvalis::demo::SqlToken::Kind::QuotedName)
                (void)orvalis::demo::UnquotedName(token);
        }
        if (joined != sql) std::abort();
    }
    (void)orvalis::demo::TranslateClientSql(sql);
    (void)orvalis::demo::QuoteBareWord(sql, "JOAO");
    (void)orvalis::demo::QualifyBareWord(sql, "CodPaciente");
    return 0;
}
