/*
 * Builds the dialog's time line: the send time alone, or followed by "Hoje" or the formatted date
 * when a date is present.
 */
#include "views/office/TdlgLerMensagem.h"

namespace orvalis {

std::string TdlgLerMensagem::TextoDataHora(std::string_view horaEnvio, const FieldValue& data,
                                           DateTime hoje) {
    std::string texto = "\xE0s " + std::string(horaEnvio);
    if (data.isNull()) return texto;
    const DateTime dia = DatePart(data.dateTime());
    return texto + " de " + (dia == DatePart(hoje) ? std::string("Hoje") : FormatDate(dia));
}

} // namespace orvalis
