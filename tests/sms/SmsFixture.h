/*
 * A fixture that builds a TfrmSMS whose two HTTP clients the tests script through the sms and
 * encurta pointers. Its options set Chave, a default area code of 11 and EncurtaURL on. The
 * TdmArquivo beneath it talks to a FakeRelay with no handler, so a test that reaches the relay
 * must set one.
 */
#pragma once

#include "data/Table.h"
#include "remote/Arquivo.h"
#include "remote/LoginState.h"
#include "shell/TdlgOpcoes.h"
#include "sms/TfrmSMS.h"
#include "support/FakeRelay.h"
#include "support/ScriptedHttpGet.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>
#include <memory>

namespace orvalis::testing {

// The SMS window of the office AB1234 with scripted gateway and shortening clients, and hosts that
// show in the URLs they build.
class SmsFixture : public ::testing::Test {
protected:
    SmsFixture() {
        login.NS = "AB1234";
        opcoes.FindItem("Chave")->value = "CHAVE1";
        opcoes.FindItem("DDDPadrao")->value = "11";
        opcoes.FindItem("EncurtaURL")->value = "S";
        auto gateway = std::make_unique<ScriptedHttpGet>();
        auto shortener = std::make_unique<ScriptedHttpGet>();
        // Taken before the moves: the form then owns both clients, and the pointers stay valid
        // only while frm holds them.
        sms = &*gateway;
        encurta = &*shortener;
        frm = std::make_unique<TfrmSMS>(dm, opcoes,
                                        SmsServidores{.gateway = "gw.test",
                                                      .encurtador = "enc.test",
                                                      .linkCurto = "l.test",
                                                      .confirmacao = "conf.test",
                                                      .arquivoCA = ""},
                                        std::move(gateway), std::move(shortener), "/nonexistent/");
    }

    // Wraps the text in a minimal XML document with root r, for scripted answers.
    static std::string Xml(const std::string& rootText) {
        return "<?xml version=\"1.0\"?><r>" + rootText + "</r>";
    }

    ScriptedUi ui;
    LoginState login;
    // Declared after ui and login, which it is built from; members initialize in declaration
    // order, as opcoes does after tbConta and ui.
    TdmArquivo dm{ui, login, std::make_unique<ServicosSoap>(RelayEndpoint{}, std::make_unique<FakeRelay>())};
    Table tbConta;
    TdlgOpcoes opcoes{tbConta, ui, "/nonexistent/"};
    ScriptedHttpGet* sms = nullptr;
    ScriptedHttpGet* encurta = nullptr;
    std::unique_ptr<TfrmSMS> frm;
};

} // namespace orvalis::testing
