/*
 * Builds a new demo office database from a seed. It refuses an existing file or a scale below 1,
 * creates the schema with tables per agenda, user and doctor, and then runs the generator parts in
 * a fixed order inside one transaction. All parts draw from one random source, so the same options
 * give the same office.
 */
#include "OfficeGenerator.h"

#include "OfficeParts.h"
#include "OfficeSchema.h"

#include <filesystem>
#include <stdexcept>

namespace orvalis::demo {

void CreateOfficeDatabase(const std::string& path, const OfficeOptions& options) {
    if (std::filesystem::exists(path))
        throw std::runtime_error("The office database " + path + " already exists");
    if (options.scale < 1) throw std::runtime_error("The office scale must be 1 or more");

    DbWriter db(path);
    // The file is new: a failure leaves it for the caller to delete, so nothing needs journalling.
    db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    DemoRandom random(options.seed);
    // patients starts empty and healthPlanCount at zero; WritePatients fills both for the parts
    // that run after it.
    Generation g{
        db, random, DatePart(options.today), options.scale, options.minuteOfDay, DemoUsers(), DemoAgendas(),
        {}, 0};

    SchemaNames names;
    for (const AgendaSpec& agenda : g.agendas)
        names.agendas.push_back(agenda.name);
    for (const StaffUser& user : g.users) {
        names.users.push_back(user.code);
        if (user.doctor) names.doctors.push_back(user.code);
    }

    db.Exec("BEGIN");
    CreateOfficeSchema(db, names);
    WriteOfficesAndStaff(g);
    WritePatients(g);
    WriteClinicalHistory(g);
    WriteSchedule(g);
    WriteDirectory(g);
    WriteFinance(g);
    db.Exec("COMMIT");
    // Back to a rollback journal, so the finished file is used with normal journalling.
    db.Exec("PRAGMA journal_mode=DELETE;");
}

} // namespace orvalis::demo
