/*
 * Remembers which reminders were already sent with success, so that no run sends them again. It
 * reads them from the send table in memory and from the CSV log file. The constructor collects
 * keys from both sources; contem answers for either set. acrescentarPendentes copies the file-only
 * records of appointments from today onwards into the table about to be written, so they survive
 * the rewrite. Keys come from ChaveLembrete, and both sources must build them the same way.
 */
#include "sms/EnviosAnteriores.h"

#include "data/CsvTableFile.h"
#include "data/Table.h"

#include <exception>
#include <filesystem>

namespace orvalis {
namespace {

// The reminder of a log record that went out with success; empty for any other record.
std::string ChaveEnviada(const Table& log) {
    const Field* sucesso = log.findField("Sucesso");
    const Field* codigo = log.findField("CodAgendamento");
    const Field* data = log.findField("Data");
    const Field* hora = log.findField("Hora");
    const Field* numero = log.findField("TelefoneEnviado");
    // A record counts only when every field exists, Sucesso is "S", a number was sent to and the
    // code is not null; a null date is allowed.
    if (!sucesso || !codigo || !data || !hora || !numero || sucesso->asString() != "S" ||
        numero->asString().empty() || codigo->isNull())
        return {};
    return ChaveLembrete(codigo->asInteger(),
                         data->isNull() ? std::nullopt : std::optional(data->asDateTime()), hora->asString(),
                         numero->asString());
}

} // namespace

std::string ChaveLembrete(std::int64_t codAgendamento, std::optional<DateTime> data, const std::string& hora,
                          const std::string& numero) {
    // Newlines separate the four parts: code 123 at 14:30 to 11987654321 gives "123", the
    // formatted date, "14:30" and the number on four lines.
    return std::to_string(codAgendamento) + "\n" + (data ? FormatDate(*data) : std::string()) + "\n" + hora +
           "\n" + numero;
}

EnviosAnteriores::EnviosAnteriores(Table& tbEnvio, const std::string& caminhoLog) {
    if (tbEnvio.isOpen()) {
        const bool filtrado = tbEnvio.filtered();
        // The table is unfiltered so every record is read; its filter and controls are restored
        // afterwards, leaving the caller's view as it was.
        tbEnvio.disableControls();
        tbEnvio.setFiltered(false);
        for (tbEnvio.first(); !tbEnvio.eof(); tbEnvio.next())
            if (std::string chave = ChaveEnviada(tbEnvio); !chave.empty())
                naMemoria_.insert(std::move(chave));
        tbEnvio.setFiltered(filtrado);
        tbEnvio.enableControls();
    }

    Table arquivo;
    try {
        // A missing file adds nothing; exists is inside the try because it can throw too.
        if (!std::filesystem::exists(caminhoLog)) return;
        LoadCsvTableFile(arquivo, caminhoLog);
        arquivo.open();
    } catch (const std::exception&) {
        return; // a damaged log holds nothing a run can trust; the run writes a sound one
    }
    for (arquivo.first(); !arquivo.eof(); arquivo.next()) {
        std::string chave = ChaveEnviada(arquivo);
        // Keys the memory log already has are skipped, because the rewrite keeps those anyway;
        // insert's second being false drops repeats within the file.
        if (chave.empty() || naMemoria_.contains(chave) || !chavesNoArquivo_.insert(chave).second) continue;
        const Field& data = arquivo.fieldByName("Data");
        Registro registro{.chave = std::move(chave),
                          .data = data.isNull() ? std::nullopt : std::optional(data.asDateTime()),
                          .valores = {}};
        // Only stored fields are kept, by name, so they can be written back into a table whose
        // field layout may differ.
        for (std::size_t i = 0; i < arquivo.fieldCount(); ++i)
            if (!arquivo.field(i).isCalculated())
                registro.valores.emplace_back(arquivo.field(i).name(), arquivo.field(i).value());
        soNoArquivo_.push_back(std::move(registro));
    }
}

bool EnviosAnteriores::contem(const std::string& chave) const {
    return naMemoria_.contains(chave) || chavesNoArquivo_.contains(chave);
}

void EnviosAnteriores::acrescentarPendentes(Table& saida, DateTime hoje) const {
    for (const Registro& registro : soNoArquivo_) {
        // Records with no date, or dated before today by day number, are dropped, which keeps the
        // rewritten file limited to appointments still to come.
        if (!registro.data || registro.data->days < hoje.days) continue;
        saida.append();
        for (const auto& [nome, valor] : registro.valores)
            if (Field* campo = saida.findField(nome); campo && !campo->isCalculated()) campo->setValue(valor);
        saida.post();
    }
}

} // namespace orvalis
