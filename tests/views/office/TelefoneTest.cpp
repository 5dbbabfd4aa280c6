/*
 * Drives the phone-book window against a scripted relay whose handler tells a search from a
 * contact fetch by the start of the SQL, after converting the SQL to CP1252 to compare it with the
 * prefixes written here. A search fills tbTelefone with code, name, phone and city. One match is
 * fetched at once, while several wait for btnBuscarTelefoneClick, which reads the chosen code from
 * the book the search used into tbTelefoneAtual. Tests change matches or contact before the click
 * they affect, and read the SQL sent through Comandos and the texts shown through ScriptedUi.
 */
#include "core/Cp1252.h"
#include "support/FakeRelay.h"
#include "support/ScriptedUi.h"
#include "views/office/TfrmTelefone.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::FakeRelay;
using testing::ScriptedUi;
using Answer = FakeRelay::Answer;

// The accented alias is part of this prefix, which is why the handler compares after conversion.
const std::string kBusca = "Select CodTelefone as C\xF3"
                           "digo,Nome,Fone,Cidade from ";
const std::string kContato = "Select * from ";
const std::string kTituloContato = "Informa\xE7\xF5"
                                   "es do contato: ";

// The header, then one CRLF line per row; no rows gives an empty table that still has its columns.
Answer Rows(const std::string& header, const std::vector<std::string>& rows) {
    std::string text = header;
    for (const auto& row : rows)
        text += "\r\n" + row;
    return {.resultadoByteArray = text};
}

Answer Matches(const std::vector<std::string>& rows) {
    // The first column's name is written here in UTF-8; the table must hold it in the single-byte
    // form the tests compare with.
    return Rows("C\xC3\xB3"
                "digo,INTEGER,0|Nome,STRING,50|Fone,STRING,15|Cidade,STRING,30",
                rows);
}

// The extra Desconhecida column shows that columns the form has no field for are dropped.
Answer Contact(const std::string& codigo, const std::string& nome) {
    return Rows(
        "CodTelefone,INTEGER,0|Nome,STRING,50|Fone,STRING,15|Empresa,STRING,50|EMailPessoal,STRING,35|"
        "Desconhecida,STRING,5",
        {codigo + "|" + nome + "|3222-1100|Cl\xC3\xADnica Sul|ana@example.com|x"});
}

class Telefone : public ::testing::Test {
protected:
    Telefone() {
        auto transport = std::make_unique<FakeRelay>();
        relay = transport.get();
        login.NS = "AB123";
        login.Usuario = "DRJOAO";
        dm = std::make_unique<TdmArquivo>(
            ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::move(transport)));
        // The search prefix is checked first; any other SQL fails the test and is answered as a
        // broken connection.
        relay->handler = [this](const FakeRelay::Request& r) -> Answer {
            const std::string comando = Utf8ToCp1252(r.comando);
            if (comando.starts_with(kBusca)) return matches;
            if (comando.starts_with(kContato)) return contact;
            ADD_FAILURE() << "unexpected request " << r.comando;
            return {.transportFailure = true};
        };
    }
    // Built once and then set up with FormCreate, so a test for a doctor must set login.Medico
    // before its first call.
    TfrmTelefone& Janela() {
        if (!form) {
            form = std::make_unique<TfrmTelefone>(*dm, ui);
            form->FormCreate();
        }
        return *form;
    }
    // Every SQL sent so far, in CP1252, oldest first.
    std::vector<std::string> Comandos() const {
        std::vector<std::string> out;
        for (const auto& r : relay->requests)
            out.push_back(Utf8ToCp1252(r.comando));
        return out;
    }

    ScriptedUi ui;
    LoginState login;
    FakeRelay* relay = nullptr;
    std::unique_ptr<TdmArquivo> dm;
    std::unique_ptr<TfrmTelefone> form;
    Answer matches = Matches({"12|Ana Souza|3222-1100|Recife", "15|Anita Lima|3222-1200|Olinda"});
    Answer contact = Contact("12", "Ana Souza");
};

struct SearchCase {
    const char* name;
    std::string texto;
    int local;
    bool medico;
    std::string sql;
};

TEST_F(Telefone, TheSearchNamesTheBookAndPutsTheTextUpperCasedAndQuotedBeforeTheWildcard) {
    const std::string geral = kBusca + "Telefone where Nome like ";
    // The text is upper-cased, its apostrophes doubled and '*' appended inside the quotes, so
    // 'd'avila' gives 'D''AVILA*'. Place 1 for a doctor switches the table to Telefone_ plus the
    // user, while -1 or a non-doctor keeps Telefone.
    const SearchCase cases[] = {
        {"first letters", "jo", 0, false, geral + "'JO*'"},
        {"an apostrophe is doubled", "d'avila", 0, false, geral + "'D''AVILA*'"},
        {"empty text: the wildcard alone", "", 0, false, geral + "'*'"},
        {"accents upper-cased", "jo\xE3o", 0, false, geral + "'JO\xC3O*'"},
        {"a doctor's own book", "jo", 1, true, kBusca + "Telefone_DRJOAO where Nome like 'JO*'"},
        {"no place chosen", "jo", -1, true, geral + "'JO*'"},
        {"only a doctor has a book of their own", "jo", 1, false, geral + "'JO*'"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        login.Medico = c.medico;
        // Each case starts from an empty request list and a new form, so front() is that case's
        // search.
        relay->requests.clear();
        TfrmTelefone f(*dm, ui);
        f.FormCreate();
        EXPECT_EQ(f.cbLocalPesquisaEnabled, c.medico);
        // The place always starts at the general book, whatever login.Medico is.
        EXPECT_EQ(f.cbLocalPesquisa, 0);
        f.cbLocalPesquisa = c.local;
        f.edPesquisaTelefone = c.texto;
        f.btnPesquisaTelefoneClick();
        ASSERT_FALSE(relay->requests.empty());
        EXPECT_EQ(Utf8ToCp1252(relay->requests.front().comando), c.sql);
    }
}

TEST_F(Telefone, SeveralMatchesWaitForAChoiceAndBuscarShowsTheChosenContact) {
    TfrmTelefone& f = Janela();
    // 'an' matches both fixture rows, so no contact is fetched.
    f.edPesquisaTelefone = "an";
    f.btnPesquisaTelefoneClick();
    EXPECT_EQ(Comandos().size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(f.tbTelefone.recordCount(), 2u);
    EXPECT_EQ(f.tbTelefone.field(0).name(), "C\xF3"
                                            "digo");
    EXPECT_FALSE(f.panelTelefoneVisible);
    EXPECT_TRUE(f.panelPesquisaExpanded);

    // The last row is Anita, code 15, and Buscar fetches by that code.
    f.tbTelefone.last();
    contact = Contact("15", "Anita Lima");
    f.btnBuscarTelefoneClick();
    EXPECT_EQ(Comandos().back(), "Select * from Telefone where codtelefone=15");
    EXPECT_TRUE(f.panelTelefoneVisible);
    EXPECT_FALSE(f.panelPesquisaExpanded);
    EXPECT_EQ(f.PanelTelefoneCaption, kTituloContato + "Anita Lima");
    EXPECT_EQ(f.tbTelefoneAtual.fieldByName("Empresa").asString(), "Cl\xEDnica Sul");
    EXPECT_EQ(f.tbTelefoneAtual.fieldByName("EMailPessoal").asString(), "ana@example.com");
    EXPECT_EQ(f.tbTelefoneAtual.findField("Desconhecida"), nullptr); // columns without a field are dropped
    EXPECT_EQ(ui.eventsProcessed, 1); // the panel is drawn before the search panel folds
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(Telefone, ASingleMatchOpensAtOnceAndNoMatchSaysSo) {
    TfrmTelefone& f = Janela();
    // A single match is fetched at once by its code, 12, without a Buscar click.
    matches = Matches({"12|Ana Souza|3222-1100|Recife"});
    f.edPesquisaTelefone = "ana s";
    f.btnPesquisaTelefoneClick();
    EXPECT_EQ(Comandos().back(), "Select * from Telefone where codtelefone=12");
    EXPECT_TRUE(f.panelTelefoneVisible);
    EXPECT_EQ(f.PanelTelefoneCaption, kTituloContato + "Ana Souza");
    EXPECT_TRUE(ui.messages.empty());

    // With no match, only the search request is made and a message says so.
    matches = Matches({});
    relay->requests.clear();
    f.btnPesquisaTelefoneClick();
    EXPECT_EQ(Comandos().size(), 1u);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Nenhum paciente encontrado"});
}

TEST_F(Telefone, BuscarBeforeAnySearchOrAfterAnEmptyOneAsksForAContact) {
    TfrmTelefone& f = Janela();
    // Buscar with nothing listed sends no request; after an empty search the same message repeats,
    // so the single request is the search.
    f.btnBuscarTelefoneClick();
    matches = Matches({});
    f.btnPesquisaTelefoneClick();
    f.btnBuscarTelefoneClick();
    const std::string escolha = "Nenhum contato selecionado. Selecione um contato";
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{escolha, "Nenhum paciente encontrado", escolha}));
    EXPECT_EQ(Comandos().size(), 1u);
}

TEST_F(Telefone, FailuresNameTheStepThatFailedAndKeepTheShownContact) {
    TfrmTelefone& f = Janela();
    // A broken connection shows the access error and then the search's own error; a failing status
    // shows the server's text and then the same error.
    matches = {.transportFailure = true};
    f.btnPesquisaTelefoneClick();
    EXPECT_EQ(ui.texts().back(), "Erro de transferencia");
    matches = {.status = 3, .resultado = "Tabela inexistente"};
    f.btnPesquisaTelefoneClick();
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Erro ao acessar servidor: Conex\xE3o recusada",
                                                    "Erro de transferencia", "Tabela inexistente",
                                                    "Erro de transferencia"}));

    // After a good single match, a failing fetch keeps the contact and caption already shown.
    matches = Matches({"12|Ana Souza|3222-1100|Recife"});
    f.btnPesquisaTelefoneClick();
    ASSERT_TRUE(f.panelTelefoneVisible);
    ui.messages.clear();
    contact = {.transportFailure = true};
    f.btnBuscarTelefoneClick();
    EXPECT_EQ(ui.texts().back(), "Contato n\xE3o localizado.");
    EXPECT_EQ(f.tbTelefoneAtual.fieldByName("Nome").asString(), "Ana Souza");
    EXPECT_EQ(f.PanelTelefoneCaption, kTituloContato + "Ana Souza");
}

TEST_F(Telefone, AContactNoLongerInTheBookShowsAnEmptyPanel) {
    TfrmTelefone& f = Janela();
    // The fetch returns columns but no row: the panel still opens, the caption ends after its
    // prefix and no message is shown.
    contact = Rows("CodTelefone,INTEGER,0|Nome,STRING,50", {});
    matches = Matches({"12|Ana Souza|3222-1100|Recife"});
    f.btnPesquisaTelefoneClick();
    EXPECT_TRUE(f.panelTelefoneVisible);
    EXPECT_EQ(f.PanelTelefoneCaption, kTituloContato);
    EXPECT_TRUE(f.tbTelefoneAtual.isEmpty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Telefone, TheContactIsReadFromTheBookItWasFoundInEvenAfterThePlaceChanges) {
    login.Medico = true;
    TfrmTelefone& f = Janela();
    // The search runs in the doctor's own book.
    f.cbLocalPesquisa = 1;
    f.btnPesquisaTelefoneClick();
    f.cbLocalPesquisa = 0; // the user looks at the other place, then picks from the list shown
    f.tbTelefone.first();
    f.btnBuscarTelefoneClick();
    // The fetch uses the book of the search that filled the list, not the place chosen now.
    EXPECT_EQ(Comandos().back(), "Select * from Telefone_DRJOAO where codtelefone=12");
}

TEST_F(Telefone, NovaPesquisaClearsEverythingAndFocusesTheText) {
    TfrmTelefone& f = Janela();
    matches = Matches({"12|Ana Souza|3222-1100|Recife"});
    f.edPesquisaTelefone = "ana";
    f.btnPesquisaTelefoneClick();
    ASSERT_TRUE(f.panelTelefoneVisible);
    // Clears both tables, the text and the panels and focuses the text, so Buscar afterwards has
    // nothing to fetch.
    f.acNovaPesquisaExecute();
    EXPECT_TRUE(f.tbTelefone.isEmpty());
    EXPECT_TRUE(f.tbTelefoneAtual.isEmpty());
    EXPECT_FALSE(f.panelTelefoneVisible);
    EXPECT_TRUE(f.panelPesquisaExpanded);
    EXPECT_EQ(f.edPesquisaTelefone, "");
    EXPECT_TRUE(f.edPesquisaTelefoneFocused);
    f.btnBuscarTelefoneClick();
    EXPECT_EQ(ui.texts().back(), "Nenhum contato selecionado. Selecione um contato");

    TfrmTelefone novo(*dm, ui); // before any search too
    // Called without FormCreate: a new search must work on a form that was never set up.
    novo.acNovaPesquisaExecute();
    EXPECT_TRUE(novo.panelPesquisaExpanded);
}

} // namespace
} // namespace orvalis
