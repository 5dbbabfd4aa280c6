/*
 * Builds the WSDL text for the demo service from two tables. kOperations lists each operation's
 * own parameters and its result record, and kRecords lists the record types in element order.
 * AppendSchema writes a request and a response element for each operation and a complex type for
 * each record. ServiceDescription then wraps the schema with messages, the port type, the SOAP
 * binding and the service address. Each of those sections is a separate pass over kOperations, so
 * every operation appears in each section in the same order.
 */
#include "ServiceDescription.h"

#include "remote/XmlText.h"

#include <initializer_list>
#include <utility>

namespace orvalis::demo {
namespace {

// A field of a record or a parameter: its name and XML Schema type ("s:string", "tns:..." ...).
using Field = std::pair<const char*, const char*>;

struct Operation {
    const char* name;
    // Names and XML Schema types are copied into the output as they are, without escaping.
    std::initializer_list<Field> parameters; // after the ones every operation but the login takes
    const char* result;
};

constexpr const char* kText = "s:string";
constexpr const char* kInt = "s:int";

// The four common parameters, in this order, are written before each operation's own parameters,
// except for ConsumidorEfetuarLogin.
const std::initializer_list<Field> kCommon = {
    {"NS", kText}, {"Usuario", kText}, {"PWD", kText}, {"Origem", kText}};

// The login does not take kCommon, so it lists its own five parameters, with SenhaUsuario before
// Origem and PWD last.
const Operation kOperations[] = {
    {"ConsumidorEfetuarLogin",
     {{"NS", kText}, {"Usuario", kText}, {"SenhaUsuario", kText}, {"Origem", kText}, {"PWD", kText}},
     "ClasseCliente"},
    {"ConsumidorEnviarTarefaAguardarRetorno",
     {{"TipoComando", kText},
      {"Comando", kText},
      {"Parametro", kText},
      {"TipoResultado", kInt},
      {"Timeout", kInt}},
     "ClasseResultado"},
    {"ConsumidorGeralObterDetalheUsuario", {{"TipoResultado", kInt}, {"TimeOut", kInt}}, "ClasseResultado"},
    {"ConsumidorPacienteObterImagemPrincipalFichaPaciente",
     {{"CodPaciente", kInt},
      {"LarguraImagem", kInt},
      {"AlturaImagem", kInt},
      {"TipoResultado", kInt},
      {"TimeOut", kInt}},
     "ClasseResultado"},
    {"ConsumidorMensagemEnviarMensagem",
     {{"EstacaoOrigem", kText},
      {"Destino", kText},
      {"TipoDestino", kText},
      {"Mensagem", kText},
      {"TipoResultado", kInt},
      {"TimeOut", kInt}},
     "ClasseResultado"},
    {"ConsumidorMensagemEliminarMensagem",
     {{"DataMensagem", kText}, {"HoraMensagem", kText}, {"TipoResultado", kInt}, {"TimeOut", kInt}},
     "ClasseResultado"},
    {"ConsumidorAgendaObterListaAgendasUsuario",
     {{"TipoResultado", kInt}, {"TimeOut", kInt}},
     "ClasseResultado"},
    {"ConsumidorAgendaObterAgendamentosParaSMS",
     {{"NomeAgenda", kText},
      {"DtInicial", kText},
      {"DtFinal", kText},
      {"TipoSMS", kText},
      {"Params", kText},
      {"TipoResultado", kInt},
      {"TimeOut", kInt}},
     "ClasseResultado"},
    {"ConsumidorEsperaObterListasEsperaUsuario",
     {{"TipoResultado", kInt}, {"TimeOut", kInt}},
     "ClasseResultado"},
    {"ConsumidorEsperaObterListaEspera",
     {{"NomeEspera", kText}, {"TipoResultado", kInt}, {"TimeOut", kInt}},
     "ClasseResultado"},
};

// The records in the element order the service writes them.
struct Record {
    const char* name;
    std::initializer_list<Field> fields;
};

constexpr const char* kDateTime = "s:dateTime";

// MedicosList refers to ArrayOfClasseUsuario. That type is written by hand after these records in
// AppendSchema.
const Record kRecords[] = {
    {"ClasseResultado",
     {{"Status", kInt},
      {"TipoResultado", kInt},
      {"Resultado", kText},
      {"ResultadoByteArray", "s:base64Binary"}}},
    {"ClasseCliente",
     {{"NS", kText},
      {"NomeCliente", kText},
      {"Endereco", kText},
      {"CEP", kText},
      {"NomeZUQ", kText},
      {"Fone1", kText},
      {"Fone2", kText},
      {"Email", kText},
      {"GeoLocalizacao", kText},
      {"Status", kText},
      {"TipoCliente", kInt},
      {"TipoTarvik", kInt},
      {"ListaUsuarios", kText},
      {"DataHoraUltimoAcessoUsuario", kDateTime},
      {"DataHoraUltimoAcessoConsumidor", kDateTime},
      {"DataHoraUltimaTarefa", kDateTime},
      {"DataHoraUltimoProcessamento", kDateTime},
      {"TotalTarefasRecebidas", kInt},
      {"TotalTarefasProcessadas", kInt},
      {"MaiorTempoProcessamentoTarefa", "s:double"},
      {"VersaoTarvik", kText},
      {"DataHora1oAcessoTarvik", kDateTime},
      {"DataHora1oAcessoConsumidor", kDateTime},
      {"InfoCliente", kText},
      {"StatusRetorno", kInt},
      {"MsgRetorno", kText},
      {"TipoUsuarioAtual", kInt},
      {"PermissoesUsuarioAtual", kText},
      {"Cidade", kText},
      {"UF", kText},
      {"MedicosList", "tns:ArrayOfClasseUsuario"},
      {"ListaAgendasConfig", kText},
      {"CodCliente", kInt},
      {"CodRevenda", kInt}}},
    {"ClasseUsuario",
     {{"Codigo", kText},
      {"Nome", kText},
      {"Sexo", kText},
      {"PermissoesSanvira", kText},
      {"PermissoesClinivox", kText},
      {"Administrador", "s:boolean"},
      {"Medico", "s:boolean"},
      {"CodMedico", kInt},
      {"Especialidade", kText},
      {"CodEspecialidade", kInt},
      {"CRM", kText}}},
};

// Texts, byte arrays and records may be absent; numbers, booleans and date-times are always there.
bool Optional(std::string_view type) {
    // For example, "s:int" gives minOccurs="1" and "tns:ClasseResultado" gives minOccurs="0".
    return type == kText || type == "s:base64Binary" || type.starts_with("tns:");
}

// For example, {"Status", "s:int"} becomes <s:element minOccurs="1" maxOccurs="1" name="Status"
// type="s:int"/>.
void AppendField(std::string& out, const Field& field) {
    out.append(R"(<s:element minOccurs=")")
        .append(Optional(field.second) ? "0" : "1")
        .append(R"(" maxOccurs="1" name=")")
        .append(field.first)
        .append(R"(" type=")")
        .append(field.second)
        .append(R"("/>)");
}

void AppendSequence(std::string& out, std::initializer_list<Field> fields) {
    out += "<s:sequence>";
    for (const Field& field : fields)
        AppendField(out, field);
    out += "</s:sequence>";
}

// Only ns is escaped. Every other name comes from the constant tables in this file.
void AppendSchema(std::string& out, std::string_view ns) {
    out += R"(<wsdl:types><s:schema elementFormDefault="qualified" targetNamespace=")";
    AppendXmlText(out, ns);
    out += R"(">)";
    for (const Operation& operation : kOperations) {
        out.append(R"(<s:element name=")").append(operation.name).append(R"("><s:complexType><s:sequence>)");
        // The comparison goes through string_view, so it compares the text of the name rather than
        // the pointer.
        if (std::string_view(operation.name) != "ConsumidorEfetuarLogin")
            for (const Field& field : kCommon)
                AppendField(out, field);
        for (const Field& field : operation.parameters)
            AppendField(out, field);
        out += "</s:sequence></s:complexType></s:element>";
        out.append(R"(<s:element name=")")
            .append(operation.name)
            .append(R"(Response"><s:complexType><s:sequence>)");
        // The response holds one field named after the operation plus "Result", typed as the
        // operation's record. For example, ConsumidorEfetuarLoginResult has the type
        // tns:ClasseCliente. Records count as optional, so its minOccurs is 0.
        const std::string result = std::string(operation.name) + "Result";
        const std::string type = std::string("tns:") + operation.result;
        // result and type outlive this call, so the c_str pointers passed in stay valid while
        // AppendField runs.
        AppendField(out, {result.c_str(), type.c_str()});
        out += "</s:sequence></s:complexType></s:element>";
    }
    for (const Record& record : kRecords) {
        out.append(R"(<s:complexType name=")").append(record.name).append(R"(">)");
        AppendSequence(out, record.fields);
        out += "</s:complexType>";
    }
    // Any number of ClasseUsuario elements, each of which may be nil.
    out += R"(<s:complexType name="ArrayOfClasseUsuario"><s:sequence><s:element minOccurs="0" )"
           R"(maxOccurs="unbounded" name="ClasseUsuario" nillable="true" type="tns:ClasseUsuario"/>)"
           R"(</s:sequence></s:complexType>)";
    out += "</s:schema></wsdl:types>";
}

} // namespace

// ns is escaped into both xmlns:tns and targetNamespace, so "tns:" references in the schema
// resolve to the same namespace.
std::string ServiceDescription(std::string_view ns, std::string_view address) {
    std::string out =
        R"(<?xml version="1.0" encoding="utf-8"?>)"
        R"(<wsdl:definitions xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" )"
        R"(xmlns:s="http://www.w3.org/2001/XMLSchema" xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" )"
        R"(xmlns:tns=")";
    AppendXmlText(out, ns);
    out += R"(" targetNamespace=")";
    AppendXmlText(out, ns);
    out += R"(">)";
    AppendSchema(out, ns);

    // Two messages per operation. "<name>SoapIn" refers to the request element, and
    // "<name>SoapOut" refers to "<name>Response".
    for (const Operation& operation : kOperations)
        for (const char* way : {"In", "Out"})
            out.append(R"(<wsdl:message name=")")
                .append(operation.name)
                .append("Soap")
                .append(way)
                .append(R"("><wsdl:part name="parameters" element="tns:)")
                .append(operation.name)
                .append(std::string_view(way) == "In" ? "" : "Response")
                .append(R"("/></wsdl:message>)");

    out += R"(<wsdl:portType name="ServicosSoap">)";
    for (const Operation& operation : kOperations)
        out.append(R"(<wsdl:operation name=")")
            .append(operation.name)
            .append(R"("><wsdl:input message="tns:)")
            .append(operation.name)
            .append(R"(SoapIn"/><wsdl:output message="tns:)")
            .append(operation.name)
            .append(R"(SoapOut"/></wsdl:operation>)");
    out += "</wsdl:portType>";

    out += R"(<wsdl:binding name="ServicosSoap" type="tns:ServicosSoap">)"
           R"(<soap:binding transport="http://schemas.xmlsoap.org/soap/http"/>)";
    for (const Operation& operation : kOperations) {
        out.append(R"(<wsdl:operation name=")")
            .append(operation.name)
            .append(R"("><soap:operation soapAction=")");
        // The SOAP action is ns followed directly by the operation name, with no separator. For
        // example, ns "urn:a/" gives "urn:a/<name>".
        AppendXmlText(out, ns);
        out.append(operation.name)
            .append(R"(" style="document"/><wsdl:input><soap:body use="literal"/></wsdl:input>)"
                    R"(<wsdl:output><soap:body use="literal"/></wsdl:output></wsdl:operation>)");
    }
    out += "</wsdl:binding>";

    out += R"(<wsdl:service name="Servicos"><wsdl:port name="ServicosSoap" binding="tns:ServicosSoap">)"
           R"(<soap:address location=")";
    // The address is escaped, since it goes inside an attribute value.
    AppendXmlText(out, address);
    out += R"("/></wsdl:port></wsdl:service></wsdl:definitions>)";
    return out;
}

} // namespace orvalis::demo
