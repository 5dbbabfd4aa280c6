/*
 * Checks the gateway side of the SMS window. It covers the three query encoders, phone
 * normalisation, the success test on a status, and how EnviarSMS, LerSaldoCreditos, the credit
 * refresh, the detailed report URL and the test panel build requests and react to each kind of
 * answer. The fixture's fake clients for the gateway and the shortener list every URL asked, so
 * the tests check the exact requests as well as what the window shows. The test panel cases also
 * fix the order of its checks: empty number, empty message, shortening when the message starts
 * with @, and only then the send.
 */
#include "SmsFixture.h"
#include "core/DateTime.h"
#include "sms/Celular.h"
#include "sms/MessageRules.h"
#include "sms/QueryEncoding.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

using testing::SmsFixture;

// A percent followed by two hex digits passes as it is, while one without them is escaped as %25.
// High bytes go out in their UTF-8 form, reserved characters such as & = ? / stay, CR, LF and TAB
// are escaped, and DEL is left untouched.
TEST(CodificarQuery, EscapesBlanksHighCharactersAndTheFifteenSpecialsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"a b+\xE3", "a%20b%2B%C3%A3"},
        {"%41 fica", "%41%20fica"},
        {"%4g%4", "%254g%254"},
        {"%", "%25"},
        {"A & B", "A%20&%20B"},
        {"*<>#%\"{}|\\^[]`+", "%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60%2B"},
        {"a=b?c/d:e;f,g@h!i$j'k(l)m~n-o_p.q", "a=b?c/d:e;f,g@h!i$j'k(l)m~n-o_p.q"},
        {"linha\r\n\t\x7F", "linha%0D%0A%09\x7F"},
        {"\x80\xA0", "%E2%82%AC%C2%A0"},
    };
    for (const auto& [texto, codificado] : cases)
        EXPECT_EQ(CodificarQuery(texto), codificado) << texto;
}

// The URL to shorten and the gateway key reach the server whole; a confirmation link and a plain key
// go out exactly as before.
TEST(CodificarValorQuery, EscapesWhatWouldCutTheValueAndKeepsAPlainUrl) {
    // Unlike CodificarQuery, this always escapes a percent and also escapes &, # and DEL, so a
    // value cannot end its parameter early, while the separators of a plain URL stay.
    const std::pair<const char*, const char*> cases[] = {
        {"http://api.test/agconfirma/1234/DRJOAO/123-60/11987654321/EXC=S",
         "http://api.test/agconfirma/1234/DRJOAO/123-60/11987654321/EXC=S"},
        {"http://x.test/a b#c", "http://x.test/a%20b%23c"},
        {"http://x.test/?a=1&b=2", "http://x.test/?a=1%26b=2"},
        {"%41+\xE3\x7F", "%2541%2B%C3%A3%7F"},
    };
    for (const auto& [texto, codificado] : cases)
        EXPECT_EQ(CodificarValorQuery(texto), codificado) << texto;
}

TEST(CodificarSegmento, KeepsOnlyLettersDigitsAndTheFourUnreserved) {
    // Everything but letters, digits and - . _ ~ is escaped, so a slash or a question mark cannot
    // split the path.
    const std::pair<const char*, const char*> cases[] = {
        {"CHAVE1", "CHAVE1"},   {"a-b.c_d~e", "a-b.c_d~e"},
        {"DEMO X", "DEMO%20X"}, {"a/b?c#d%e", "a%2Fb%3Fc%23d%25e"},
        {"\xC7", "%C3%87"},
    };
    for (const auto& [texto, codificado] : cases)
        EXPECT_EQ(CodificarSegmento(texto), codificado) << texto;
}

TEST(NormalizarCelular, AreaCodeAndNineDigitsOrNothing) {
    struct Case {
        const char* telefone;
        const char* ddd;
        const char* celular;
    };
    // Columns are the typed number, the default area code and the result. The number's own area
    // code wins over the default, a default shorter than two digits is ignored, and an eight-digit
    // mobile gains a leading 9. Seven digits, or a local part starting with 3, give an empty
    // result.
    const Case cases[] = {
        {"0 (11) 98765-4321", "21", "11987654321"},
        {"8765-4321", "11", "11987654321"},
        {"8765-4321", "", "987654321"},
        {"8765-4321", "1", "987654321"},
        {"98765-4321", "11", "11987654321"},
        {"98765-4321", "", "987654321"},
        {"3456-7890", "11", ""},
        {"(11) 8765-4321", "", "11987654321"},
        {"(11) 3456-7890", "", ""},
        {"1234567", "11", ""},
        {"", "11", ""},
        {"00 11 98765-4321", "", "011987654321"}, // only one leading 0 goes
        {"+55 11 98765-4321", "", "5511987654321"},
        {"11 3987-6543", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizarCelular(c.telefone, c.ddd), c.celular) << c.telefone << " / " << c.ddd;
    // Only these three inputs are pinned: 7 counts as a mobile start, 6 does not, and an empty
    // number is none.
    EXPECT_TRUE(EhCelular("7"));
    EXPECT_FALSE(EhCelular("6"));
    EXPECT_FALSE(EhCelular(""));
}

TEST(EnviadoComSucesso, SucessoInAnyCaseOrAnEmptyStatus) {
    EXPECT_TRUE(EnviadoComSucesso("Mensagem enviada com sucesso"));
    EXPECT_TRUE(EnviadoComSucesso("SUCESSO"));
    // An empty status counts as sent, which is why unreadable answers must become a non-empty
    // status.
    EXPECT_TRUE(EnviadoComSucesso(""));
    EXPECT_FALSE(EnviadoComSucesso("Erro: cr\xE9"
                                   "ditos insuficientes"));
    EXPECT_FALSE(EnviadoComSucesso("N\xE3o foi poss\xEDvel conectar a gw.test:443"));
}

class Gateway : public SmsFixture {};

TEST_F(Gateway, SendEncodesOnlyTheContentAndReadsTheStatus) {
    sms->body(Xml("Mensagem enviada com sucesso"));
    // The content is escaped with the query rules: blanks and plus are escaped, high bytes are
    // sent in UTF-8, and & and a valid %41 are left as they are. The sender and the number go in
    // unchanged.
    EXPECT_EQ(frm->EnviarSMS("DRJOAO-123", "11987654321", "Ol\xE1 & at\xE9 +1 %41"),
              "Mensagem enviada com sucesso");
    EXPECT_EQ(sms->urls.back(),
              "https://gw.test/api/CHAVE1/sendmessage?sender=DRJOAO-123&receivers=11987654321"
              "&content=Ol%C3%A1%20&%20at%C3%A9%20%2B1%20%41");

    sms->body(Xml(""));
    // A blank sender is replaced by AB1234 in the request, and an empty number still goes out.
    EXPECT_EQ(frm->EnviarSMS("  ", "", "x"), "");
    EXPECT_EQ(sms->urls.back(), "https://gw.test/api/CHAVE1/sendmessage?sender=AB1234&receivers=&content=x");
    EXPECT_EQ(ui.waitDepth, 0);
    // Each send shows the wait cursor once and restores it, so two sends leave the depth at zero.
    EXPECT_EQ(ui.waitsShown, 2);
}

TEST_F(Gateway, EveryFailureOfASendBecomesItsStatus) {
    sms->failure("N\xE3o foi poss\xEDvel conectar a gw.test:443");
    // The failure's own text becomes the returned status, with no message box.
    EXPECT_EQ(frm->EnviarSMS("Zuq", "11987654321", "x"), "N\xE3o foi poss\xEDvel conectar a gw.test:443");
    sms->tlsMissing();
    EXPECT_EQ(frm->EnviarSMS("Zuq", "11987654321", "x"), "sem SSL");
    // A page that is no XML did not come from a send: it must not count as one.
    sms->body("<html><body>Bad gateway<br></body></html>");
    const std::string status = frm->EnviarSMS("Zuq", "11987654321", "x");
    // An HTML page yields a fixed invalid-answer status, which EnviadoComSucesso rejects.
    EXPECT_EQ(status, "Resposta inv\xE1lida do gateway de SMS");
    EXPECT_FALSE(EnviadoComSucesso(status));
    // Nor does a status that is no UTF-8, which would otherwise read as empty, and so as sent.
    sms->body(Xml("Falha \xFF"));
    EXPECT_EQ(frm->EnviarSMS("Zuq", "11987654321", "x"), "Resposta inv\xE1lida do gateway de SMS");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Gateway, AKeyWithABlankOrASlashIsOnePathSegmentOfEveryRequest) {
    // A key with a blank, a slash and a high byte is escaped as a single path segment.
    opcoes.FindItem("Chave")->value = "CHAVE 1/\xC7";
    const std::string base = "https://gw.test/api/CHAVE%201%2F%C3%87/";
    sms->body(Xml("7"));
    EXPECT_TRUE(frm->LerSaldoCreditos());
    sms->body(Xml("sucesso"));
    frm->EnviarSMS("Zuq", "11987654321", "x");
    EXPECT_EQ(sms->urls,
              (std::vector<std::string>{base + "balance",
                                        base + "sendmessage?sender=Zuq&receivers=11987654321&content=x"}));
    // rfind from position 0 tests that the report URL starts with the same escaped base.
    EXPECT_EQ(frm->UrlRelatorioDetalhado(EncodeDate(2013, 3, 1), EncodeDate(2013, 3, 1)).rfind(base, 0), 0u);
}

TEST_F(Gateway, TheDetailedReportAsksFromTheFirstDaysStartToTheLastDaysEnd) {
    // The first date starts at 00:00:00 and the last ends at 23:59:59. The blank between date and
    // time is escaped and the colons are kept.
    EXPECT_EQ(frm->UrlRelatorioDetalhado(EncodeDate(2013, 3, 1), EncodeDate(2013, 3, 31)),
              "https://gw.test/api/CHAVE1/detailedreport?startDate=2013-03-01%2000:00:00"
              "&endDate=2013-03-31%2023:59:59&delivered=all");
}

TEST_F(Gateway, TheBalanceFillsTheCreditBox) {
    frm->edCredito = "antes";
    sms->body(Xml("1500"));
    // The root text of the answer is copied to the credit box, and the call returns true.
    EXPECT_TRUE(frm->LerSaldoCreditos());
    EXPECT_EQ(frm->edCredito, "1500");
    EXPECT_EQ(sms->urls.back(), "https://gw.test/api/CHAVE1/balance");

    sms->tlsMissing();
    // Missing TLS returns false and leaves the box alone, whereas the bad answers below throw.
    EXPECT_FALSE(frm->LerSaldoCreditos());
    EXPECT_EQ(frm->edCredito, "1500");

    sms->body("<html><body>502 Bad Gateway</body></html");
    // A page that is no XML throws RemoteError and leaves the last figure.
    EXPECT_THROW(frm->LerSaldoCreditos(), RemoteError);
    EXPECT_EQ(frm->edCredito, "1500");

    sms->body("<saldo><valor>9</valor></saldo>");
    EXPECT_TRUE(frm->LerSaldoCreditos());
    // XML whose root holds a child element counts as read, but its root text is empty, so the box
    // is cleared.
    EXPECT_EQ(frm->edCredito, "");

    sms->failure("Tempo esgotado");
    // A failed request throws rather than returning false.
    EXPECT_THROW(frm->LerSaldoCreditos(), RemoteError);
}

TEST_F(Gateway, RefreshingTheCreditTriesOnceMoreWhenTlsIsMissing) {
    // Missing TLS on the first try is retried once, and the queued balance then fills the box.
    sms->tlsMissing();
    sms->body(Xml("42"));
    frm->acAtualizaCreditoExecute();
    EXPECT_EQ(frm->edCredito, "42");
    EXPECT_TRUE(ui.messages.empty());

    sms->tlsMissing();
    sms->tlsMissing();
    frm->acAtualizaCreditoExecute();
    // Missing TLS twice gives up with one message after two requests; the count of four includes
    // the two made by the first refresh.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao buscar saldo de cr\xE9"
                                                   "ditos"});
    EXPECT_EQ(sms->urls.size(), 4u);

    ui.messages.clear();
    sms->failure("Certificado do servidor n\xE3o confi\xE1vel");
    frm->acAtualizaCreditoExecute();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Certificado do servidor n\xE3o confi\xE1vel"});
    // Any other failure is shown with its own text and is not retried, so there is only one more
    // request.
    EXPECT_EQ(sms->urls.size(), 5u);
}

class TestPanel : public SmsFixture {};

TEST_F(TestPanel, EmptyNumberOrMessageStopsBeforeAnyRequest) {
    struct Case {
        const char* numero;
        const char* mensagem;
        const char* aviso;
    };
    // A number made only of blanks counts as empty. An empty message has its own text, and a
    // message of only blanks and line breaks is refused with a third text.
    const Case cases[] = {
        {"", "", "N\xFAmero destino n\xE3o pode ser vazio"},
        {"  ", "Oi", "N\xFAmero destino n\xE3o pode ser vazio"},
        {"98765-4321", "", "Mensagem n\xE3o pode ser vazio."},
        {"98765-4321", " \r\n\t ", "Mensagem vazia: nada foi enviado"},
    };
    for (const auto& c : cases) {
        ui.messages.clear();
        frm->edNumeroTeste = c.numero;
        frm->MemoMensagemTeste = c.mensagem;
        frm->btTesteClick();
        EXPECT_EQ(ui.texts(), std::vector<std::string>{c.aviso}) << c.numero << "/" << c.mensagem;
    }
    // None of these cases reached the gateway or the shortener.
    EXPECT_TRUE(sms->urls.empty());
    EXPECT_TRUE(encurta->urls.empty());
}

TEST_F(TestPanel, SendsTheMessageAsTypedFromZuqToTheNormalizedNumber) {
    frm->edNumeroTeste = "8765-4321";
    frm->MemoMensagemTeste = "Ol\xE1 @NomeMedico\r\nfim";
    sms->body(Xml("Mensagem enviada com sucesso"));
    frm->btTesteClick();
    // The sender is fixed and the number is normalised. The macro is sent as typed, and CRLF is
    // escaped rather than joined as in composition.
    EXPECT_EQ(sms->urls.back(),
              "https://gw.test/api/CHAVE1/sendmessage?sender=Zuq&receivers=11987654321&content="
              "Ol%C3%A1%20@NomeMedico%0D%0Afim");
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"SMS enviado com sucesso para o numero: 11987654321"});

    ui.messages.clear();
    sms->body(Xml("Erro: cr\xC3\xA9"
                  "ditos insuficientes"));
    frm->btTesteClick();
    // A status without sucesso is shown after a fixed prefix, converted from UTF-8.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao enviar SMS: Erro: cr\xE9"
                                                   "ditos insuficientes"});

    // A number that is no mobile goes out empty; the gateway's answer is shown like any other.
    ui.messages.clear();
    frm->edNumeroTeste = "3456-7890";
    sms->body(Xml("Erro: destinat\xC3\xA1rio inv\xC3\xA1lido"));
    frm->btTesteClick();
    // The receivers parameter is empty, yet the request is still made.
    EXPECT_NE(sms->urls.back().find("&receivers=&content="), std::string::npos);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Erro ao enviar SMS: Erro: destinat\xE1rio inv\xE1lido"});
}

TEST_F(TestPanel, AMessageStartingWithAtSendsTheShortLinkOfTheRest) {
    frm->edNumeroTeste = "11987654321";
    frm->MemoMensagemTeste = "@www.exemplo.com.br/x";
    encurta->body(Xml("sucesso:q7"));
    sms->body(Xml("Mensagem enviada com sucesso"));
    frm->btTesteClick();
    EXPECT_NE(encurta->urls.back().find("&url=http://www.exemplo.com.br/x&dtvalidade=" + FormatYmd(Today())),
              std::string::npos);
    EXPECT_NE(sms->urls.back().find("&content=http://l.test/u/q7"), std::string::npos);

    // A blank or a "#" in the URL would cut the request short.
    frm->MemoMensagemTeste = "@http://x.test/a b#c";
    encurta->body(Xml("sucesso:q8"));
    sms->body(Xml("Mensagem enviada com sucesso"));
    frm->btTesteClick();
    // The blank and the # reach the shortener escaped by the value rules.
    EXPECT_NE(encurta->urls.back().find("&url=http://x.test/a%20b%23c&dtvalidade=" + FormatYmd(Today())),
              std::string::npos)
        << encurta->urls.back();
}

TEST_F(TestPanel, AShorteningThatGivesNoLinkSendsNothing) {
    frm->edNumeroTeste = "11987654321";
    frm->MemoMensagemTeste = "@www.exemplo.com.br/x";
    encurta->body(Xml("erro:URL recusada"));
    frm->btTesteClick();
    encurta->tlsMissing();
    frm->btTesteClick();
    encurta->failure("Tempo esgotado aguardando o servidor (30s)");
    frm->btTesteClick();
    // A refusal shows the shortener's text after a prefix, missing TLS says no link was received,
    // and a failed request shows its own text alone.
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Erro ao encurtar URL: URL recusada",
                                                    "Erro ao encurtar URL: nenhum link recebido",
                                                    "Tempo esgotado aguardando o servidor (30s)"}));
    // No send follows a failed shortening, and the wait cursor is restored each time.
    EXPECT_TRUE(sms->urls.empty());
    EXPECT_EQ(ui.waitDepth, 0);
}

} // namespace
} // namespace orvalis
