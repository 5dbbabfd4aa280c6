/*
 * Checks how the SMS window builds a message from a template. The helper functions cover the check
 * digits, the doctor's first name, the time placeholders and credit counting. MontarTextoEnvio
 * replaces @ macros with the appointment's values, folds accents, joins CRLF pairs and turns
 * confirmation links into short links through the shortener. The fixture's shortener is fed
 * answers with body, failure or tlsMissing and lists the URLs asked in urls, so tests check both
 * the text and the requests. Setting EncurtaURL to N turns shortening off for tests that look only
 * at the text.
 */
#include "sms/Composicao.h"

#include "SmsFixture.h"
#include "core/DateTime.h"
#include "sms/MessageRules.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::SmsFixture;

// Start of every confirmation link expected for this appointment; the code and the phone number
// follow it.
constexpr const char* kConf = "http://conf.test/agconfirma/1234/DRJOAO/";

class Composicao : public SmsFixture {
protected:
    // Sets the appointment the templates read. cmData, the date selected in the window, is set to
    // the same day and is changed only by the weekday test.
    Composicao() {
        linha.NomeAgenda = "DRJOAO";
        linha.CodAgendamento = 123;
        linha.Data = EncodeDate(2013, 3, 5);
        linha.HoraEx = "14:30";
        linha.NomeMedico = "Dra. Ana Lima";
        linha.NomePaciente = "Jo\xE3o \xC1vila Neto";
        linha.Especialidade = "Cardiologia";
        frm->cmData = EncodeDate(2013, 3, 5);
    }
    // Composes with a fixed phone number, which appears in the cancel and delete links.
    std::string Montar(const std::string& texto) {
        return frm->MontarTextoEnvio(texto, "11987654321", linha);
    }

    LinhaSMS linha;
};

// Both check digits follow the code after a hyphen; the three values pin the computation.
TEST(CodigoComDigitos, AppendsBothModulus11CheckDigits) {
    EXPECT_EQ(CodigoComDigitos(123), "123-60");
    EXPECT_EQ(CodigoComDigitos(4567), "4567-56");
    EXPECT_EQ(CodigoComDigitos(98765), "98765-45");
}

TEST(PrimeiroNomeMedico, ATitleOfUpToFourLettersKeepsTheNameAfterIt) {
    // A first word of up to four characters counts as a title and keeps the next word. Drummond is
    // too long to be a title, and a lone title still gets its trailing blank.
    const std::pair<const char*, const char*> cases[] = {
        {"Dra. Ana Lima", "Dra. Ana"},
        {"Drummond Alves", "Drummond"},
        {"Carlos Souza", "Carlos"},
        {"dr. Jose Silva", "dr. Jose"},
        {"Dr Pedro", "Dr Pedro"},
        {"Dra.", "Dra. "},
        {"", ""},
    };
    for (const auto& [nome, esperado] : cases)
        EXPECT_EQ(PrimeiroNomeMedico(nome), esperado) << nome;
}

TEST(HoraEx, PlaceholdersOfMorningAndAfternoonInAnyCase) {
    EXPECT_EQ(HoraEx("14:30"), "14:30");
    EXPECT_EQ(HoraEx("mm:mm"), "Manh\xE3");
    EXPECT_EQ(HoraEx("MM:MM"), "Manh\xE3");
    EXPECT_EQ(HoraEx("Tt:tT"), "Tarde");
}

TEST(CreditosSMS, OneCreditPerStartedBlockOf160Characters) {
    // The count is characters over 160, rounded up: 160 gives 1, 161 gives 2, 321 gives 3, and
    // zero gives none.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {160, 1}, {161, 2}, {320, 2}, {321, 3}};
    for (const auto& [caracteres, creditos] : cases)
        EXPECT_EQ(CreditosSMS(caracteres), creditos) << caracteres;
}

TEST_F(Composicao, MacrosTakeTheAppointmentsValues) {
    opcoes.FindItem("EncurtaURL")->value = "N";
    EXPECT_EQ(Montar("Lembrete de agendamento com @NomeMedico, em @DATA as @HORA."),
              "Lembrete de agendamento com Dra. Ana Lima, em 05/03/2013 as 14:30.");
    // Macro names match in any case, and patient names come out with their accents folded.
    EXPECT_EQ(Montar("@PrimeiroNomeMedico / @PRIMEIRONOMEPACIENTE / @nomepaciente / @Especialidade"),
              "Dra. Ana / Joao / Joao Avila Neto / Cardiologia");
    // The appointment date is written day first, as dd/mm/yyyy.
    EXPECT_EQ(Montar("@DATA e @data"), "05/03/2013 e 05/03/2013");

    linha.NomeMedico = "Drummond Alves";
    EXPECT_EQ(Montar("com @PrimeiroNomeMedico"), "com Drummond");
    linha.NomeMedico = "";
    linha.Especialidade = "";
    linha.Data.reset();
    // Empty fields and a missing date still remove their macros, leaving nothing between the
    // brackets.
    EXPECT_EQ(Montar("[@NomeMedico][@PrimeiroNomeMedico][@DATA][@ESPECIALIDADE]"), "[][][][]");
}

TEST_F(Composicao, TheMorningPlaceholderReadsManhaAndAccentsFold) {
    opcoes.FindItem("EncurtaURL")->value = "N";
    linha.HoraEx = HoraEx("mm:mm");
    // The accented capitals and small letters fold to plain ones, while a byte outside the folded
    // set passes through unchanged.
    EXPECT_EQ(Montar("@HORA, @NOMEPACIENTE, \xC7\xE7\xD5\xF5\xDC\xFC\xC2\xE2\xCA\xEA\xD4\xF4 \xE8"),
              "Manha, Joao Avila Neto, CcOoUuAaEeOo \xE8");
}

TEST_F(Composicao, LineBreaksJoinWithoutABlankButLoneOnesStay) {
    opcoes.FindItem("EncurtaURL")->value = "N";
    EXPECT_EQ(Montar("Primeira frase.\r\nSegunda frase."), "Primeira frase.Segunda frase.");
    // CRLF pairs are removed in one pass. Take c, CR, CRLF, LF: removing the pair leaves c, CR,
    // LF, because the lone CR and LF on either side are kept and become adjacent.
    EXPECT_EQ(Montar("a\nb\rc\r\r\n\nd"), "a\nb\rc\r\nd");
}

TEST_F(Composicao, TheWeekdayIsTheSelectedDatesNotTheAppointments) {
    opcoes.FindItem("EncurtaURL")->value = "N";
    linha.Data = EncodeDate(2013, 3, 8); // a Friday
    frm->cmData = EncodeDate(2013, 3, 5);
    // The appointment falls on Friday 8 March, yet the weekday follows cmData, which is 5 March.
    EXPECT_EQ(Montar("@DIASEMANA"), "Terca");
    const char* names[] = {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"};
    for (int day = 0; day < 7; ++day) {
        frm->cmData = EncodeDate(2013, 3, 3 + day); // 3 March 2013 was a Sunday
        EXPECT_EQ(Montar("@diasemana"), names[day]);
    }
}

TEST_F(Composicao, WithoutShorteningTheLinksAreFullAndNoRequestIsMade) {
    opcoes.FindItem("EncurtaURL")->value = "N";
    // The simple link carries the bare code. The cancel link carries the code with its check
    // digits and the phone number, and the delete link adds EXC=S.
    EXPECT_EQ(Montar("@CONFIRMACAOSIMPLES"), std::string(kConf) + "123");
    EXPECT_EQ(Montar("@ConfirmacaoCancela"), std::string(kConf) + "123-60/11987654321");
    EXPECT_EQ(Montar("@CONFIRMACAOEXCLUSAO"), std::string(kConf) + "123-60/11987654321/EXC=S");
    EXPECT_TRUE(encurta->urls.empty());
}

TEST_F(Composicao, EachLinkInTheTemplateIsShortenedWithTheAppointmentDateAsValidity) {
    // Two answers are queued, one for each link in the template, and are taken in order.
    encurta->body(Xml("sucesso:abc12"));
    encurta->body(Xml("erro:URL recusada"));
    // The first link is replaced by the short one. The second was refused, so it stays full and no
    // message is shown.
    EXPECT_EQ(Montar("Confirme: @CONFIRMACAOCANCELA ou exclua: @CONFIRMACAOEXCLUSAO"),
              "Confirme: http://l.test/u/abc12 ou exclua: " + std::string(kConf) +
                  "123-60/11987654321/EXC=S");
    const std::string prefix =
        "https://enc.test/api/urlshort?apikey=" + std::string(TfrmSMS::kApiKeyEncurtador);
    // Each request carries the full link unescaped and the appointment date, as yyyymmdd, for its
    // validity.
    EXPECT_EQ(encurta->urls, (std::vector<std::string>{
                                 prefix + "&url=" + kConf + "123-60/11987654321&dtvalidade=20130305",
                                 prefix + "&url=" + kConf + "123-60/11987654321/EXC=S&dtvalidade=20130305",
                             }));
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_EQ(Montar("Lembrete sem link, @HORA"), "Lembrete sem link, 14:30");
    // A template with no link makes no request.
    EXPECT_EQ(encurta->urls.size(), 2u);
}

TEST_F(Composicao, AnAnswerThatGivesNoShortLinkLeavesTheFullLink) {
    const std::string full = std::string(kConf) + "123";
    // An HTML page, a success with no code, a capitalised success word and missing TLS each give
    // no short link, and none of them shows a message.
    encurta->body("<html><body>erro<br></body></html>");
    EXPECT_EQ(Montar("@CONFIRMACAOSIMPLES"), full);
    encurta->body(Xml("sucesso:")); // success without a code
    EXPECT_EQ(Montar("@CONFIRMACAOSIMPLES"), full);
    encurta->body(Xml("Sucesso:abc12")); // the success word is lower case
    EXPECT_EQ(Montar("@CONFIRMACAOSIMPLES"), full);
    encurta->tlsMissing();
    EXPECT_EQ(Montar("@CONFIRMACAOSIMPLES"), full);
    EXPECT_TRUE(ui.messages.empty());

    // A failed request leaves the link whole too, and the shortener is not asked again.
    encurta->failure("Tempo esgotado");
    EXPECT_EQ(Montar("@CONFIRMACAOSIMPLES"), full);
    // Counted after the failed request, to show that the next composition skips the shortener.
    const std::size_t pedidos = encurta->urls.size();
    EXPECT_EQ(Montar("@CONFIRMACAOSIMPLES @CONFIRMACAOCANCELA"), full + " " + kConf + "123-60/11987654321");
    // No request was added, even though the template holds two links.
    EXPECT_EQ(encurta->urls.size(), pedidos);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Composicao, EncurtarUrlPrefixesHttpOnlyWhenMissing) {
    std::string erro = "x";
    std::string link = "y";
    encurta->body(Xml("sucesso:k1"));
    // erro and link start with values, so the test shows that each call overwrites both.
    frm->EncurtarURL("www.exemplo.com.br/a", EncodeDate(2026, 12, 31), erro, link);
    EXPECT_EQ(erro, "");
    EXPECT_EQ(link, "http://l.test/u/k1");
    encurta->body(Xml("erro:data inv\xC3\xA1lida:extra"));
    frm->EncurtarURL("HTTPS://exemplo.com", EncodeDate(2026, 12, 31), erro, link);
    // Only the text between the first and second colons is kept, converted from UTF-8 to the
    // one-byte text the window uses; link is emptied.
    EXPECT_EQ(erro, "data inv\xE1lida");
    EXPECT_EQ(link, "");
    ASSERT_EQ(encurta->urls.size(), 2u);
    EXPECT_NE(encurta->urls[0].find("&url=http://www.exemplo.com.br/a&dtvalidade=20261231"),
              std::string::npos);
    // A scheme written in capitals is recognised, so no second prefix is added.
    EXPECT_NE(encurta->urls[1].find("&url=HTTPS://exemplo.com&"), std::string::npos);
}

TEST_F(Composicao, LerRespostaXmlGivesTheRootTextOnlyWhenItHoldsPlainText) {
    // The root text is returned only when it is all the root holds. A declaration, CDATA and
    // entities are handled, while a child element, mixed content, text that is no XML, an unclosed
    // root or empty input give an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Ol\xC3\xA1</r>", "Ol\xE1"},
        {"<r><![CDATA[a<b]]></r>", "a<b"},
        {"<r>a &amp; b</r>", "a & b"},
        {"<r/>", ""},
        {"<r><filho>x</filho></r>", ""},
        {"<r>a<b/>c</r>", ""},
        {"texto solto", ""},
        {"<r>aberto", ""},
        {"", ""},
    };
    for (const auto& [corpo, texto] : cases)
        EXPECT_EQ(frm->LerRespostaXML(corpo), texto) << corpo;
}

} // namespace
} // namespace orvalis
