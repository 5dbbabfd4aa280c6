#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvalis {

// One row of an options property list, identified by its key (the row's tag).
struct PropertyItem {
    enum class Kind { Text, Digits, Check, Pick, Memo };

    std::string key;
    std::string caption;
    std::string value; // as stored in the settings file; "S"/"N" for a check box
    Kind kind = Kind::Text;
    bool hidden = false;
    int maxLength = 0;                                      // 0: any length
    std::vector<std::pair<std::string, std::string>> picks; // shown text, stored value
    std::string section;                                    // of the settings file; empty: the list's own
    std::string hint;                                       // a line that tells when to change the value
};

} // namespace orvalis
