/*
 * Checks how a login's client kind, administrator flag and permission text decide the available
 * views, and how AgendaPermitida uses the login answer kept in LoginState to allow or refuse an
 * agenda.
 */
#include "shell/ViewRights.h"

#include "shell/RealizarLogin.h"

#include <gtest/gtest.h>

namespace orvalis {
namespace {

// Builds a logged-in state with just the fields the tests vary.
LoginState LoggedIn(int tipoCliente, bool administrador, std::string permissoes) {
    LoginState s;
    s.Logado = true;
    s.TipoCliente = tipoCliente;
    s.Administrador = administrador;
    s.Permissoes = std::move(permissoes);
    return s;
}

// Gives ten members, in declaration order, the same flag; each expected value below starts from it
// and changes only the fields a case removes or keeps.
ViewRights All(bool on) {
    return {on, on, on, on, on, on, on, on, on, on};
}

TEST(ViewRights, MarkersInThePermissionTextRemoveViews) {
    ViewRights noEspera = All(true);
    noEspera.acEspera = false;
    ViewRights noPacientes = All(true);
    noPacientes.acPaciente = false;
    ViewRights noAgenda = All(true);
    noAgenda.acAgenda = noAgenda.acSMS = false;
    ViewRights onlyEspera = All(false);
    onlyEspera.acEspera = true;
    ViewRights kindTwoWithoutEspera = All(false);

    // Markers end in an asterisk and match in any case. An administrator keeps every view despite
    // markers, a PACIENTES marker leaves the waiting list that sits under it, and a client of kind
    // 2 sees only the waiting list unless that is removed too.
    const std::vector<std::tuple<const char*, LoginState, ViewRights>> cases = {
        {"before any login", LoginState{}, All(false)},
        {"administrator", LoggedIn(1, true, "PACIENTES*AGENDA MEDICA*"), All(true)},
        {"waiting list marker", LoggedIn(1, false, "Pacientes.Espera*"), noEspera},
        {"patients marker does not hit its sub-markers", LoggedIn(1, false, "PACIENTES*"), noPacientes},
        {"agenda marker also removes SMS", LoggedIn(1, false, "agenda medica*"), noAgenda},
        {"office of kind 2", LoggedIn(2, false, ""), onlyEspera},
        {"office of kind 2, no waiting list", LoggedIn(2, false, "PACIENTES.ESPERA*"), kindTwoWithoutEspera},
    };
    for (const auto& [name, login, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RightsFor(login), expected);
    }
}

TEST(AgendaPermitida, FollowsTheKeptLoginAnswer) {
    LoginState s;
    EXPECT_FALSE(AgendaPermitida(s, "DRJOAO")); // no answer kept
    s.loginAnswer = ClasseCliente{};
    s.loginAnswer->TipoTarvik = 0;
    // The list has blanks around the names and mixed case. Matching trims and ignores case, and an
    // empty agenda never matches.
    s.loginAnswer->ListaUsuarios = " drjoao , DRMARIA";
    for (const auto& [agenda, expected] : std::vector<std::pair<std::string, bool>>{
             {"DRJOAO", true}, {"drmaria", true}, {" DrMaria ", true}, {"DRPEDRO", false}, {"", false}}) {
        SCOPED_TRACE(agenda);
        EXPECT_EQ(AgendaPermitida(s, agenda), expected);
    }
    // With TipoTarvik 1 any agenda is allowed without the list, but a client of kind 2 is refused
    // even then.
    s.loginAnswer->TipoTarvik = 1;
    EXPECT_TRUE(AgendaPermitida(s, "DRPEDRO"));
    s.loginAnswer->TipoCliente = 2;
    EXPECT_FALSE(AgendaPermitida(s, "DRPEDRO"));
}

} // namespace
} // namespace orvalis
