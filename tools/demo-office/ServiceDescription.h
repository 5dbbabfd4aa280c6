#pragma once

#include <string>
#include <string_view>

namespace orvalis::demo {

// The service description (WSDL 1.1, SOAP 1.1 document/literal) of the operations the demo office
// serves: their parameters in order, their result records in the element order the service writes
// them, all in namespace `ns`, reached at `address`.
std::string ServiceDescription(std::string_view ns, std::string_view address);

} // namespace orvalis::demo
