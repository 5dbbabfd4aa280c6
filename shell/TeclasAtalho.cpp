/*
 * Builds the shortcut list shown for F1: F1 itself, then a line for each window key whose action
 * appears in acoes, then the keys every window answers.
 */
#include "shell/TeclasAtalho.h"

namespace orvalis {

std::vector<std::pair<std::string, std::string>>
TeclasDeAtalho(const std::vector<std::pair<std::string, std::string>>& acoes) {
    std::vector<std::pair<std::string, std::string>> lista = {{"F1", "Teclas de atalho"}};
    // Lines follow kTeclasJanelas order, F2 to F11, whatever the order of acoes; an action missing
    // from acoes gets no line. Example: acAgenda captioned Agenda gives F3, Agenda.
    for (const TeclaJanela& t : kTeclasJanelas)
        for (const auto& [acao, titulo] : acoes)
            if (acao == t.acao) lista.emplace_back(t.tecla, titulo);
    const std::vector<std::pair<std::string, std::string>> gerais = {
        {"Ctrl+F", "Vai para o campo de pesquisa da janela"},
        {"Enter", "No campo de pesquisa, pesquisa"},
        {"Ctrl+P", "Imprime a lista da janela"},
        {"Ctrl+E", "Exporta a lista da janela para planilha (.xlsx ou .csv)"},
        {"Ctrl+C", "Copia as linhas selecionadas da lista, com os t\xEDtulos"},
        {"Esc", "Fecha a caixa de di\xE1logo"},
        {"+ / -", "Na data: dia seguinte / dia anterior"},
        {"PgDn / PgUp", "Na data: m\xEAs seguinte / m\xEAs anterior"},
        {"T", "Na data: hoje"},
        {"0 a 9", "Na data: preenchem dd/mm/aaaa"},
    };
    lista.insert(lista.end(), gerais.begin(), gerais.end());
    return lista;
}

} // namespace orvalis
