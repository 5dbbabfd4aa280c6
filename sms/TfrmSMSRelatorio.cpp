// The SMS window's delivery report: the gateway's record of the messages sent over a range of days.
#include "core/ConversionError.h"
#include "core/Cp1252.h"
#include "core/Text.h"
#include "remote/RemoteError.h"
#include "sms/RelatorioSMS.h"
#include "sms/TfrmSMS.h"

namespace orvalis {

void TfrmSMS::acRelatorioExecute() {
    try {
        const std::string corpo = Pedir(HTTPSMS(), UrlRelatorioDetalhado(cmInicioRelatorio, cmFimRelatorio));
        const std::string texto = FoldAccents(Utf8ToCp1252(corpo));
        xmlDocumento.reset();
        const pugi::xml_parse_result lido = xmlDocumento.load_buffer(texto.data(), texto.size());
        if (!lido) {
            ui_.showMessage("Resposta inv\xE1lida do gateway de SMS: " + std::string(lido.description()),
                            Ui::MessageKind::Error);
            return;
        }
        CarregarRelatorioXML(xmlDocumento, tbRelatorioSMS);
    } catch (const std::exception& e) {
        // Whatever kept the report from coming (no connection, no TLS, a text that is no UTF-8) is told.
        ui_.showMessage(e.what(), Ui::MessageKind::Error);
        return;
    }
    if (tbRelatorioSMS.isEmpty()) {
        ui_.showMessage("Nenhum registro encontrado");
        return;
    }
    if (mostrarRelatorio) mostrarRelatorio(tbRelatorioSMS);
}

} // namespace orvalis
