#pragma once

#include "core/Ui.h"
#include "shell/PropertyItem.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

class Table;

// The options dialog "Opções": general options, the saved login accounts and the SMS options. Created
// at start-up and kept for the whole run; its items hold the current option values that other parts
// read by key.
class TdlgOpcoes {
public:
    static constexpr const char* kCaption = "Op\xE7\xF5"
                                            "es";
    enum Page { Geral = 0, ContasParaLogin = 1, SMS = 2 };

    TdlgOpcoes(Table& tbConta, Ui& ui, std::string folder);

    std::vector<PropertyItem> InspectorGeral;
    std::vector<PropertyItem> InspectorSMS;
    int activePage = Geral;

    // The item of either list with this key, letter case ignored; nullptr when there is none.
    PropertyItem* FindItem(std::string_view key);
    // The current value of an item; "" for an unknown key.
    std::string Opcao(std::string_view key);

    void CarregarOpcoes();
    // Writes the accounts and every item; false, after showing the file system's error, when a file
    // could not be written (the tables and the dialog keep their contents).
    bool GravarOpcoes();
    // The user picked another example text: the reminder text becomes that template.
    void InspectorSMSItems4ItemChanged();
    void btnNovoLoginClick();
    void btnEditarLoginClick();
    void btnExcluirLoginClick();

private:
    void EditAccount();

    Table& tbConta_;
    Ui& ui_;
    std::string folder_;
};

} // namespace orvalis
