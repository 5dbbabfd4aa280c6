#pragma once

#include "listing/GridContent.h"
#include "listing/ListReport.h"

#include <string>
#include <utility>
#include <vector>

namespace orvalis {

// The patient record on paper: the heading, the record's lines (caption and value, Windows-1252) in two
// columns with the photo beside them, then the visits as their grid shows them. A long history goes on
// to further pages under the visits' titles. The photo is the picture named "Foto".
ReportLayout FichaPacienteLayout(const ListHeading& heading,
                                 const std::vector<std::pair<std::string, std::string>>& dados,
                                 const GridContent& visitas);

} // namespace orvalis
