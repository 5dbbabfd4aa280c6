/*
 * Holds the new-message dialog's state: the addressee list, built once from the users table and
 * sorted by collation, the selected index and the text. OK is allowed only with an addressee and
 * non-blank text.
 */
#include "views/office/TdlgNovaMensagem.h"

#include "core/Cp1252.h"
#include "core/Text.h"
#include "data/Collation.h"
#include "data/FieldConversion.h"
#include "data/Table.h"

#include <algorithm>

namespace orvalis {

TdlgNovaMensagem::TdlgNovaMensagem(const Table& usuarios) {
    // A closed table or a missing Codigo field leaves the list empty and the index at -1; empty
    // names are skipped.
    if (const Field* codigo = usuarios.isOpen() ? usuarios.findField("Codigo") : nullptr)
        for (const std::uint32_t row : usuarios.recordOrder())
            if (std::string nome = DisplayText(codigo->type(), codigo->valueAtRow(row)); !nome.empty())
                cbDestinatario.push_back(std::move(nome));
    // A stable sort keeps names that collate as equal in their table order.
    std::stable_sort(
        cbDestinatario.begin(), cbDestinatario.end(),
        [](const std::string& a, const std::string& b) { return CompareCollated(a, b, true) < 0; });
    cbDestinatarioIndex = cbDestinatario.empty() ? -1 : 0;
}

void TdlgNovaMensagem::SelecionarDestinatario(std::string_view nome) {
    // Only an exact match with the upper-cased name selects; mixed-case entries never match.
    const auto found = std::find(cbDestinatario.begin(), cbDestinatario.end(), UpperCase1252(nome));
    cbDestinatarioIndex =
        found == cbDestinatario.end() ? -1 : static_cast<int>(found - cbDestinatario.begin());
}

std::string TdlgNovaMensagem::Destinatario() const {
    const auto index = static_cast<std::size_t>(cbDestinatarioIndex);
    // A negative or out-of-range index gives "".
    return cbDestinatarioIndex < 0 || index >= cbDestinatario.size() ? std::string() : cbDestinatario[index];
}

bool TdlgNovaMensagem::btnOKEnabled() const {
    return !Destinatario().empty() && !TrimText(MemoMensagem).empty();
}

} // namespace orvalis
