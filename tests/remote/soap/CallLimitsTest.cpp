/*
 * Checks the connect and total timeouts that ServicosSoap passes to its HttpTransport for each
 * call. LimitRecorder stores both limits and answers every post with an envelope for the called
 * operation, so each call completes. By default each call connects within 15s and may take the
 * task expiry (the last argument) plus 30s. After setCallLimits({2s, 1s}) it connects within 2s
 * and may take the expiry plus 1s.
 */
#include "ScriptedServer.h"
#include "remote/ServicosSoap.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace orvalis {
namespace {

using namespace std::chrono_literals;

// Records the limits each post is given and answers with an empty record.
class LimitRecorder : public HttpTransport {
public:
    struct Limits {
        std::chrono::seconds connect;
        std::chrono::seconds total;
        bool operator==(const Limits&) const = default;
    };
    explicit LimitRecorder(std::vector<Limits>& seen) : seen_(seen) {}

    HttpResponse post(const std::string&, const std::string& soapAction, const std::string&,
                      std::chrono::seconds connectTimeout, std::chrono::seconds totalTimeout) override {
        seen_.push_back({connectTimeout, totalTimeout});
        // The SOAPAction is the service namespace followed by the operation name, so cutting the
        // namespace off leaves the operation to answer.
        const std::string operation = soapAction.substr(testing::kServiceNs.size());
        return {200, testing::SoapAnswer(operation, "<R/>")};
    }

private:
    std::vector<Limits>& seen_;
};

void PrintTo(const LimitRecorder::Limits& limits, std::ostream* os) {
    *os << "connect " << limits.connect.count() << "s, total " << limits.total.count() << "s";
}

TEST(CallLimitsTest, ConnectIn15SecondsAndWaitTheTaskExpiryPlus30) {
    std::vector<LimitRecorder::Limits> seen;
    ServicosSoap servicos({"http://127.0.0.1:8390/tarvik/servicos.asmx", testing::kServiceNs},
                          std::make_unique<LimitRecorder>(seen));
    servicos.ConsumidorEfetuarLogin("AB123", "joao", "segredo", "Windows", "9617", 20);
    servicos.ConsumidorEnviarTarefaAguardarRetorno("AB123", "JOAO", "9617", "Windows", "SQL", "select 1", "",
                                                   1, 45);
    servicos.ConsumidorEsperaObterListaEspera("AB123", "JOAO", "9617", "Windows", "", 1, 90);
    servicos.setCallLimits({2s, 1s});
    servicos.ConsumidorGeralObterDetalheUsuario("AB123", "JOAO", "9617", "Windows", 1, 45);
    servicos.ConsumidorGeralObterDetalheUsuario("AB123", "JOAO", "9617", "Windows", 1, -5);

    // Worked totals: 20+30 = 50, 45+30 = 75 and 90+30 = 120. After the new limits, 45+1 = 46, and
    // an expiry of -5 leaves just the 1s.
    EXPECT_EQ(seen,
              (std::vector<LimitRecorder::Limits>{{15s, 50s}, {15s, 75s}, {15s, 120s}, {2s, 46s}, {2s, 1s}}));
}

} // namespace
} // namespace orvalis
