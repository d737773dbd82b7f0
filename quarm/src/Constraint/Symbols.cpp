/*
 * Tells the five relation predicate names by exact match and finds the sort named Bool, returned
 * as a reference into the caller's list.
 */
#include "quarm/Constraint/Interpretations/Symbols.hpp"

namespace quarm {

bool isRelationPredicateName(const std::string& name) {
    return name == "_->*_" || name == "_->_" || name == "_=_" || name == "_>=_" || name == "_>_";
}

const trs::Sort& findBoolSort(const std::vector<trs::Sort>& sorts) {
    for (const auto& s : sorts)
        if (s.tname == "Bool") return s;
    errNoBoolTopSort();
}

}  // namespace quarm
