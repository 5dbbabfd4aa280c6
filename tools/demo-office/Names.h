#pragma once

#include <string>
#include <vector>

namespace orvalis::demo {

// Word lists of a Brazilian office, in UTF-8, the database's own encoding.
struct City {
    std::string name;
    std::string state;
    std::string areaCode;
    std::string cepPrefix; // first three digits of the postal code
};

struct Medication {
    std::string name;
    std::string kind;
    std::vector<std::string> brands;
    std::string dose;
    int route; // TipoUso
    std::string substance;
    std::string indication;
};

const std::vector<std::string>& MaleFirstNames();
const std::vector<std::string>& FemaleFirstNames();
const std::vector<std::string>& Surnames();
const std::vector<std::string>& Streets();
const std::vector<std::string>& Neighbourhoods();
const std::vector<City>& Cities();
const std::vector<std::string>& Professions();
const std::vector<std::string>& HealthPlans();
const std::vector<std::string>& Suppliers();
const std::vector<std::string>& Companies();
const std::vector<std::string>& Complaints();
const std::vector<std::string>& Diagnoses();
const std::vector<Medication>& Medications();

} // namespace orvalis::demo
