/*
 * Fills a new office database with fixed demo staff, agendas, offices and clinic settings.
 * DemoUsers and DemoAgendas only return data. WriteOfficesAndStaff writes the rows and reads users
 * and agendas from the Generation. Each writer gives its RowInserter a column count that matches
 * the Add calls before every Row, and values go in the table's column order, so an Add chain must
 * follow any change to its table's layout.
 */
#include "OfficeParts.h"

namespace orvalis::demo {

// Permission markers each end with '*': the trainee's text holds three and the finance user's two,
// and an empty text removes nothing. The doctor users carry the numbers 1 to 3 after their two
// flags, and the same numbers end the agendas owned by them.
std::vector<StaffUser> DemoUsers() {
    // Permission texts list what a user may NOT open; each marker removes one view.
    return {
        {"ADMIN", "Administrador do Sistema", "ADMINISTRACAO", "admin", true, false, 0, "", "", "M", 0, ""},
        {"RECEPCAO", "Sandra Regina Alves", "RECEPCAO", "recepcao", false, false, 0, "", "", "F", 0, ""},
        {"DRJOAO", "Dr. João Carlos Mendes", "MEDICOS", "joao", false, true, 1, "Cardiologia", "CRM-SP 45123",
         "M", 3, ""},
        {"DRAANA", "Dra. Ana Paula Ferreira", "MEDICOS", "ana", false, true, 2, "Pediatria", "CRM-SP 61234",
         "F", 7, ""},
        {"DRPEDRO", "Dr. Pedro Henrique Lima", "MEDICOS", "pedro", false, true, 3, "Ortopedia",
         "CRM-SP 52345", "M", 9, ""},
        {"ESTAGIO", "Lucas Martins", "RECEPCAO", "estagio", false, false, 0, "", "", "M", 0,
         "AGENDA TELEFONICA*PACIENTES.VISITAS*CONTAS PAGAR/RECEBER*"},
        {"FINANC", "Márcia Souza Campos", "FINANCEIRO", "financ", false, false, 0, "", "", "F", 0,
         "PACIENTES*AGENDA MEDICA*"},
    };
}

// Weekday texts hold nine slash-separated parts laid out like the nine general values.
std::vector<AgendaSpec> DemoAgendas() {
    // One agenda per privacy code, with working days, weekday overrides and a night period.
    return {
        {"DRJOAO",
         "-1",
         "MEDICOS",
         "DRJOAO",
         "Dr. João Carlos Mendes",
         "Cardiologia",
         "SEG,TER,QUA,QUI,SEX,SÁB",
         {"08:00", "12:00", "14:00", "18:00", "30", "30", "", "", ""},
         {"", "", "", "", "", "", "08:00/12:00///30////"},
         1},
        {"DRAANA",
         "0",
         "MEDICOS",
         "DRAANA",
         "Dra. Ana Paula Ferreira",
         "Pediatria",
         "SEG,QUA,SEX",
         {"07:30", "11:30", "13:00", "17:00", "20", "20", "", "", ""},
         {"", "", "", "07:30/11:30/13:00/16:00/20/20/18:00/20:00/20", "", "", ""},
         2},
        {"DRPEDRO",
         "5",
         "MEDICOS",
         "DRPEDRO",
         "Dr. Pedro Henrique Lima",
         "Ortopedia",
         "TER,QUI",
         {"09:00", "12:00", "13:30", "17:30", "15", "15", "18:00", "21:00", "30"},
         {"", "", "", "", "", "", ""},
         3},
        {"CLINICA1",
         "1",
         "RECEPCAO",
         "RECEPCAO",
         "Clínica geral",
         "Clínica médica",
         "",
         {"08:00", "12:00", "13:00", "19:00", "60", "60", "", "", ""},
         {"", "", "", "", "", "", ""},
         0},
        {"EXAMES",
         "2",
         "RECEPCAO",
         "RECEPCAO",
         "Sala de exames",
         "Diagnóstico",
         "SEG,TER,QUA,QUI,SEX",
         {"07:00", "11:00", "", "", "15", "", "", "", ""},
         {"", "", "", "", "", " todos ", ""},
         0},
        {"RETORNO",
         "3",
         "MEDICOS",
         "DRJOAO",
         "Retornos",
         "Clínica médica",
         "SEG,TER,QUA,QUI,SEX",
         {"08:00", "12:00", "14:00", "17:00", "30", "30", "", "", ""},
         {"", "08:00/10:00///20////", "", "", "", "", ""},
         1},
        {"SALA4",
         "4",
         "RECEPCAO",
         "ADMIN",
         "Sala 4 (desativada)",
         "",
         "SEG,TER,QUA,QUI,SEX",
         {"08:00", "12:00", "13:00", "18:00", "60", "60", "", "", ""},
         {"", "", "", "", "", "", ""},
         0},
    };
}

namespace {

void WriteOffices(Generation& g) {
    struct Office {
        const char* ns;
        const char* name;
        int tipoCliente;
        int tipoTarvik;
        const char* users;
        bool agentRunning;
        const char* blocked;
        double delay;
    };
    // Each office after the first changes some of the first one's settings: a user list, client
    // type, a stopped agent, a block message, private records through the config rows below, or a
    // delay of 30.
    static const Office offices[] = {
        {"DEMO", "Clínica Orvalis - Demonstração", 1, 1, "", true, "", 0.0},
        {"DEMO2", "Consultório Dr. João e Dra. Ana", 1, 0, "DRJOAO, draana", true, "", 0.0},
        {"ESPERA", "Recepção - somente lista de espera", 2, 1, "", true, "", 0.0},
        {"PARADO", "Clínica Agente Parado", 1, 1, "", false, "", 0.0},
        {"BLOQ", "Clínica Bloqueada", 1, 1, "", true,
         "Acesso bloqueado: há mensalidades em atraso. Entre em contato com o suporte.", 0.0},
        {"PRIVADO", "Clínica Prontuário Privado", 1, 1, "", true, "", 0.0},
        {"LENTO", "Clínica Conexão Lenta", 1, 1, "", true, "", 30.0},
    };
    // Values follow the Office fields in order, eight per row.
    RowInserter office(g.db, "RelayOffice", 8);
    for (const Office& o : offices)
        office.Add(o.ns)
            .Add(o.name)
            .Add(o.tipoCliente)
            .Add(o.tipoTarvik)
            .Add(o.users)
            .Add(o.agentRunning)
            .Add(o.blocked)
            .Add(o.delay)
            .Row();

    // Only PRIVADO gets office-level rows: the three sharing attributes set to "0", where
    // CONFIGURACAO sets them to "-1" for the clinic.
    RowInserter config(g.db, "RelayOfficeConfig", 3);
    for (const char* attribute :
         {"CompartilhaFicha", "CompartilhaHistorico", "PERMISSAO_MEDICO_VER_ESPERA_TODOS"})
        config.Add("PRIVADO").Add(attribute).Add("0").Row();
}

void WriteConfiguration(Generation& g) {
    static const char* const rows[][2] = {
        {"CompartilhaFicha", "-1"},
        {"CompartilhaHistorico", "-1"},
        {"PERMISSAO_MEDICO_VER_ESPERA_TODOS", "-1"},
        {"NomeClinica", "Clínica Orvalis"},
        {"EnderecoClinica", "Av. Paulista, 1578 - conj. 42 - Bela Vista"},
        {"CidadeClinica", "São Paulo"},
        {"EstadoClinica", "SP"},
        {"FoneClinica", "(11) 3251-4400"},
        {"DDDPadrao", "11"},
        {"VersaoBanco", "7.3"},
    };
    RowInserter config(g.db, "CONFIGURACAO", 2);
    for (const auto& row : rows)
        config.Add(row[0]).Add(row[1]).Row();
}

void WriteUsers(Generation& g) {
    // Every user gets the same change date, 40 days before the generation's today, as an ISO date.
    const std::string changed = FormatIsoDate(DateTime(g.today.days - 40));
    RowInserter user(g.db, "USUARIO", 16);
    // The three true values and the change date fill fixed columns between the specialty code and
    // the permission text, alike for every user.
    for (const StaffUser& u : g.users)
        user.Add(u.code)
            .Add(u.group)
            .Add(u.name)
            .Add(u.password)
            .Add(u.administrator)
            .Add(u.doctor)
            .Add(u.codMedico)
            .Add(u.specialty)
            .Add(u.crm)
            .Add(u.sex)
            .Add(u.codEspecialidade)
            .Add(true)
            .Add(changed)
            .Add(true)
            .Add(true)
            .Add(u.permissions)
            .Row();
}

void WriteAgendaList(Generation& g) {
    RowInserter agenda(g.db, "LISTAAGENDA", 23);
    for (const AgendaSpec& a : g.agendas) {
        // After these seven fields, general is read in the order 0, 1, 4, 2, 3, 5, 6, 7, 8,
        // grouping each period's start, end and interval. For DRJOAO that gives 08:00, 12:00, 30,
        // 14:00, 18:00, 30, then three empty night values.
        agenda.Add(a.name)
            .Add(a.privacy)
            .Add(a.ownerGroup)
            .Add(a.owner)
            .Add(a.doctorName)
            .Add(a.specialty)
            .Add(a.workingDays);
        // Column order of the table: manhã (início, fim, intervalo), tarde, noite.
        for (const int at : {0, 1, 4, 2, 3, 5, 6, 7, 8})
            agenda.Add(a.general[static_cast<std::size_t>(at)]);
        // The seven weekday texts follow the seven leading fields and nine hours, making 23
        // columns.
        for (const std::string& day : a.weekday)
            agenda.Add(day);
        agenda.Row();
    }
}

} // namespace

void WriteOfficesAndStaff(Generation& g) {
    WriteOffices(g);
    WriteConfiguration(g);
    WriteUsers(g);
    WriteAgendaList(g);
}

} // namespace orvalis::demo
