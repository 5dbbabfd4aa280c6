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
    return std::to_string(codAgendamento) + "\n" + (data ? FormatDate(*data) : std::string()) + "\n" + hora +
           "\n" + numero;
}

EnviosAnteriores::EnviosAnteriores(Table& tbEnvio, const std::string& caminhoLog) : tbEnvio_(tbEnvio) {
    if (tbEnvio_.isOpen()) {
        const bool filtrado = tbEnvio_.filtered();
        tbEnvio_.disableControls();
        tbEnvio_.setFiltered(false);
        for (tbEnvio_.first(); !tbEnvio_.eof(); tbEnvio_.next())
            if (std::string chave = ChaveEnviada(tbEnvio_); !chave.empty())
                naMemoria_.insert(std::move(chave));
        tbEnvio_.setFiltered(filtrado);
        tbEnvio_.enableControls();
    }

    Table arquivo;
    try {
        if (!std::filesystem::exists(caminhoLog)) return;
        LoadCsvTableFile(arquivo, caminhoLog);
        arquivo.open();
    } catch (const std::exception&) {
        return; // a damaged log holds nothing a run can trust; the run writes a sound one
    }
    for (arquivo.first(); !arquivo.eof(); arquivo.next()) {
        std::string chave = ChaveEnviada(arquivo);
        if (chave.empty() || naMemoria_.contains(chave) || soNoArquivo_.contains(chave)) continue;
        Registro registro;
        for (std::size_t i = 0; i < arquivo.fieldCount(); ++i)
            if (!arquivo.field(i).isCalculated())
                registro.emplace_back(arquivo.field(i).name(), arquivo.field(i).value());
        soNoArquivo_.emplace(std::move(chave), std::move(registro));
    }
}

bool EnviosAnteriores::contem(const std::string& chave) const {
    return naMemoria_.contains(chave) || soNoArquivo_.contains(chave);
}

void EnviosAnteriores::manterRegistro(const std::string& chave) {
    const auto it = soNoArquivo_.find(chave);
    if (it == soNoArquivo_.end() || !tbEnvio_.isOpen()) return;
    tbEnvio_.append();
    for (const auto& [nome, valor] : it->second)
        if (Field* campo = tbEnvio_.findField(nome); campo && !campo->isCalculated()) campo->setValue(valor);
    tbEnvio_.post();
    naMemoria_.insert(chave);
    soNoArquivo_.erase(it);
}

} // namespace orvalis
