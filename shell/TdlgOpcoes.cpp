/*
 * Holds every option as a property item with key, caption, default and editor kind, split into a
 * general list and an SMS list, and moves their values to and from the settings file.
 * CarregarOpcoes loads the saved accounts and then reads each item with its current value as the
 * default, so constructor defaults survive missing keys. GravarOpcoes writes the accounts first,
 * then each item. Other code reads values by key through FindItem and Opcao. The account buttons
 * put the table into append or edit state before the shared editor posts or cancels.
 */
#include "shell/TdlgOpcoes.h"

#include "core/Cp1252.h"
#include "data/Table.h"
#include "shell/Accounts.h"
#include "shell/ReminderTemplates.h"
#include "shell/Settings.h"

#include <system_error>

namespace orvalis {

namespace {

constexpr std::string_view kSectionGeral = "Opcoes Geral";
constexpr std::string_view kSectionSMS = "Opcoes SMS";

PropertyItem Item(std::string key, std::string caption, std::string value, PropertyItem::Kind kind) {
    PropertyItem item;
    item.key = std::move(key);
    item.caption = std::move(caption);
    item.value = std::move(value);
    item.kind = kind;
    return item;
}

// The one item with its own section: its value is stored under Servidor, not Opcoes Geral; the
// shown labels map to stored values 1 to 4, default 1.
PropertyItem ChamadasSimultaneas() {
    PropertyItem item =
        Item("ChamadasSimultaneas", "Chamadas simult\xE2neas ao servidor:", "1", PropertyItem::Kind::Pick);
    item.picks = {{"1 (uma de cada vez)", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}};
    item.section = "Servidor";
    item.hint = "Chamadas simult\xE2neas: aumente para 3 somente se o fornecedor do servidor confirmar que "
                "cada resposta volta para a sua pr\xF3pria consulta; numa conex\xE3o lenta, as janelas "
                "abrem mais depressa.";
    return item;
}

// An item's own section wins over the list's; SMS items are always read and written under Opcoes
// SMS, since those loops do not call this.
std::string_view SectionOf(const PropertyItem& item, std::string_view list) {
    return item.section.empty() ? list : std::string_view(item.section);
}

} // namespace

TdlgOpcoes::TdlgOpcoes(Table& tbConta, Ui& ui, std::string folder)
    : tbConta_(tbConta), ui_(ui), folder_(std::move(folder)) {
    using Kind = PropertyItem::Kind;
    // Hidden from the dialog, but it still loads, saves and stays readable by key.
    PropertyItem expiry = Item("WebServiceTimeout", "Tempo de expira\xE7\xE3o tarefa:", "20", Kind::Digits);
    expiry.hidden = true;
    InspectorGeral = {
        expiry, Item("ChecarNovasMensagens", "Checar novas mensagem ao entrar", "S", Kind::Check),
        Item("ModulosExtras", "Mostrar Medicamentos e Financeiro", "N", Kind::Check), ChamadasSimultaneas()};

    PropertyItem ddd = Item("DDDPadrao",
                            "C\xF3"
                            "digo de \xE1rea (DDD):",
                            "", Kind::Digits);
    ddd.maxLength = 2;
    PropertyItem order = Item("ORDEMTELEFONES", "Ordem de telefones da agenda para envio:", "3", Kind::Pick);
    order.picks = {{"Telefone 1 primeiro, depois 2", "3"},
                   {"Telefone 2 primeiro, depois 1", "4"},
                   {"Somente telefone 1", "1"},
                   {"Somente telefone 2", "2"}};
    PropertyItem examples = Item("EXEMPLOSTEXTOENVIO", "Exemplos de texto para envio:", "1", Kind::Pick);
    examples.picks = {{"Nome completo, confirma\xE7\xE3o e cancelamento parcial", "1"},
                      {"Nome completo com confirma\xE7\xE3o", "2"},
                      {"Nome simples com confirma\xE7\xE3o", "3"},
                      {"Nome completo sem confirma\xE7\xE3o", "4"},
                      {"Nome simples sem confirma\xE7\xE3o", "5"},
                      {"Nome completo, confirma\xE7\xE3o e cancelamento exclus\xE3o", "6"}};
    // TEXTOENVIO starts as the first template, matching EXEMPLOSTEXTOENVIO's default 1.
    InspectorSMS = {Item("Chave", "Chave:", "", Kind::Text),
                    ddd,
                    order,
                    examples,
                    Item("TEXTOENVIO", "Texto para envio:", std::string(kReminderTemplates[0]), Kind::Memo),
                    Item("EncurtaURL", "Encurta URL", "S", Kind::Check)};
}

// Searches the general list before the SMS list and returns the first match.
PropertyItem* TdlgOpcoes::FindItem(std::string_view key) {
    for (auto* list : {&InspectorGeral, &InspectorSMS})
        for (auto& item : *list)
            if (SameText1252(item.key, key)) return &item;
    return nullptr;
}

std::string TdlgOpcoes::Opcao(std::string_view key) {
    const PropertyItem* item = FindItem(key);
    return item ? item->value : std::string();
}

void TdlgOpcoes::CarregarOpcoes() {
    try {
        LoadAccounts(tbConta_, folder_);
    } catch (const AccountsFileError& e) {
        ui_.showMessage(e.what(), Ui::MessageKind::Error); // the program starts without saved accounts
    }
    const std::string path = SettingsPath(folder_);
    for (auto& item : InspectorGeral)
        item.value = ReadSetting(path, SectionOf(item, kSectionGeral), item.key, item.value);
    for (auto& item : InspectorSMS)
        item.value = ReadSetting(path, kSectionSMS, item.key, item.value);
}

bool TdlgOpcoes::GravarOpcoes() {
    try {
        SaveAccounts(tbConta_, folder_);
        const std::string path = SettingsPath(folder_);
        // Each WriteSetting replaces the file on its own, so when one key fails the keys written
        // before it stay stored; a failing account save writes no key.
        for (const auto& item : InspectorGeral)
            WriteSetting(path, SectionOf(item, kSectionGeral), item.key, item.value);
        for (const auto& item : InspectorSMS)
            WriteSetting(path, kSectionSMS, item.key, item.value);
    } catch (const std::system_error& e) {
        ui_.showMessage(e.what(), Ui::MessageKind::Error);
        return false;
    }
    return true;
}

void TdlgOpcoes::InspectorSMSItems4ItemChanged() {
    const std::string choice = Opcao("EXEMPLOSTEXTOENVIO");
    // Only a single digit 1 to 6 counts: choice 3 gives template index 2; any other value leaves
    // the text unchanged. TEXTOENVIO always exists, since the constructor adds it.
    if (choice.size() != 1 || choice[0] < '1' || choice[0] > '6') return;
    FindItem("TEXTOENVIO")->value =
        std::string(kReminderTemplates[static_cast<std::size_t>(choice[0] - '1')]);
}

void TdlgOpcoes::EditAccount() {
    // Posting keeps the appended or edited record; cancelling drops the append or the changes.
    static const std::vector<std::string> fields = {"NumeroSerie", "Usuario", "Senha", "Descricao"};
    if (ui_.editRecord("Conta", tbConta_, fields))
        tbConta_.post();
    else
        tbConta_.cancel();
}

void TdlgOpcoes::btnNovoLoginClick() {
    tbConta_.append();
    EditAccount();
}

void TdlgOpcoes::btnEditarLoginClick() {
    if (tbConta_.isEmpty()) {
        ui_.showMessage("Nenhuma conta selecionada");
        return;
    }
    tbConta_.edit();
    EditAccount();
}

void TdlgOpcoes::btnExcluirLoginClick() {
    if (tbConta_.isEmpty()) {
        ui_.showMessage("Nenhuma conta selecionada");
        return;
    }
    if (ui_.confirm("Confirma exclus\xE3o da conta selecionada?", "Confirma\xE7\xE3o"))
        tbConta_.deleteRecord();
}

} // namespace orvalis
