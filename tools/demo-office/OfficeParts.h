#pragma once

#include "DbWriter.h"
#include "DemoRandom.h"
#include "OfficeGenerator.h"

#include <array>
#include <string>
#include <vector>

namespace orvalis::demo {

// What the parts of the generator share: the open database, the one random source, "today", and
// the people and agendas the later parts refer to. Parts run in a fixed order, so the draws and
// therefore the whole office follow from the seed.

struct StaffUser {
    std::string code;
    std::string name;
    std::string group;
    std::string password;
    bool administrator = false;
    bool doctor = false;
    int codMedico = 0;
    std::string specialty;
    std::string crm;
    std::string sex;
    int codEspecialidade = 0;
    std::string permissions;
};

struct AgendaSpec {
    std::string name;
    std::string privacy;
    std::string ownerGroup;
    std::string owner;
    std::string doctorName;
    std::string specialty;
    std::string workingDays;
    std::array<std::string, 9> general; // the nine day-schedule values, in their fixed order
    std::array<std::string, 7> weekday; // Domingo .. Sabado overrides
    int codMedico = 0;
};

enum class PhoneKind { Mobile, Landline, Missing };

struct PatientInfo {
    int code = 0;
    std::string name;
    std::string phone;
    PhoneKind phoneKind = PhoneKind::Missing;
    int convenio = 0;
    int codMedico = 0;
    std::string birthIso;
};

struct Generation {
    DbWriter& db;
    DemoRandom& random;
    DateTime today;
    int scale;
    int minuteOfDay; // the demo's time of day: arrivals come before it
    std::vector<StaffUser> users;
    std::vector<AgendaSpec> agendas;
    std::vector<PatientInfo> patients;
    int healthPlanCount = 0;
};

std::vector<StaffUser> DemoUsers();
std::vector<AgendaSpec> DemoAgendas();

void WriteOfficesAndStaff(
    Generation& g);                // RelayOffice, RelayOfficeConfig, CONFIGURACAO, USUARIO, LISTAAGENDA
void WritePatients(Generation& g); // Convenio, Paciente, Guia, Obs, Lembrete, FotoPaciente
void WriteClinicalHistory(Generation& g); // Historico, TxtPaci, Imagem, Consulta
void WriteSchedule(Generation& g);        // AGENDA_<name>, ListaEspera
void WriteDirectory(Generation& g); // Telefone(_<user>), Mensagem, Medicamento(_<user>), InfoMedicamento
void WriteFinance(Generation& g);   // PlanoContas, ContaBanco, Fornecedores, Lancamento

// Helpers shared by the parts.
std::string PersonName(DemoRandom& random, bool female, int surnames);
// Drops whole trailing words until the name fits a field of that many (Windows-1252) characters.
std::string FitName(std::string utf8Name, std::size_t maxCharacters);
std::string PhoneNumber(DemoRandom& random, const std::string& areaCode, PhoneKind kind);
// RTF with the non-ASCII characters written as \'xx escapes of Windows-1252; paragraphs from lines.
std::string RtfDocument(const std::vector<std::string>& utf8Lines);
// The Windows-1252 upper case of a UTF-8 text, back in UTF-8.
std::string UpperUtf8(const std::string& utf8);
// The first working day (Monday to Friday) after `day`.
DateTime NextWorkingDay(DateTime day);

} // namespace orvalis::demo
