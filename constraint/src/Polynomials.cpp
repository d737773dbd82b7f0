/*
 * Supplies overflow-checked 64-bit arithmetic, the ordering and text forms of UV values, and two
 * lookup tables keyed by them. The checked operations end in a fatal error carrying the caller's
 * prefix instead of wrapping. SolverModel and VarNumbering keep their input vector in order and
 * index each key by its first position, so a repeated key resolves to its earliest entry.
 */
#include "constraint/Polynomials.hpp"


#include "support/Fatal.hpp"

namespace constraint {

namespace {
[[noreturn]] void overflow(std::string_view prefix) {
    support::fatalRaw(std::string(prefix) + "integer overflow");
}
}  // namespace

std::int64_t addChecked(std::int64_t a, std::int64_t b, std::string_view prefix) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r)) overflow(prefix);
    return r;
}

std::int64_t subChecked(std::int64_t a, std::int64_t b, std::string_view prefix) {
    std::int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) overflow(prefix);
    return r;
}

std::int64_t mulChecked(std::int64_t a, std::int64_t b, std::string_view prefix) {
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) overflow(prefix);
    return r;
}

// Subtracting from 0 catches the one value without a positive counterpart, -2^63.
std::int64_t negChecked(std::int64_t a, std::string_view prefix) { return subChecked(0, a, prefix); }

// ---------------------------------------------------------------------------------------------

std::weak_ordering operator<=>(const UV& a, const UV& b) {
    // Name decides first, then info, then sort. Info compares lexicographically, so {1} precedes
    // {1, 0}, and an absent sort precedes a present one.
    if (auto c = a.uvname <=> b.uvname; c != 0) return c;
    if (auto c = a.uvinfo <=> b.uvinfo; c != 0) return c;
    return a.uvsort <=> b.uvsort;
}

UV mkUV(std::string name, std::vector<std::int64_t> info, std::optional<trs::Sort> sort) {
    return UV{std::move(name), std::move(info), std::move(sort)};
}

UV delta() { return mkUV("delta", {0}); }

support::Doc pPrint(const UV& x) { return support::text(render(x)); }

std::string render(const UV& x) {
    // Name x, info {1, 2} and sort Nat give x_1_2:Nat. Distinct values can share a text: name x_1
    // without info renders like name x with info {1}.
    std::string s = x.uvname;
    if (!x.uvinfo.empty()) {
        s += '_';
        for (std::size_t i = 0; i < x.uvinfo.size(); ++i) {
            if (i > 0) s += '_';
            s += std::to_string(x.uvinfo[i]);
        }
    }
    if (x.uvsort) s += ":" + x.uvsort->tname;
    return s;
}

void showsPrec(support::ShowWriter& w, int prec, const UV& x) {
    support::showRecord(w, prec, "UV", support::field("uvname", x.uvname), support::field("uvinfo", x.uvinfo),
                        support::field("uvsort", x.uvsort));
}

// ---------------------------------------------------------------------------------------------

SolverModel::SolverModel(std::vector<ModelEntry> entries) : entries_(std::move(entries)) {
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

const Value* SolverModel::find(const UV& x) const {
    auto it = index_.find(x);
    // The pointer leads into entries_, so it must not outlive this model.
    return it == index_.end() ? nullptr : &entries_[it->second].second.first;
}

SolverModel SolverModel::withoutRendered(const std::set<std::string>& names) const {
    // Matching is by rendered text, so one name removes every entry that renders to it. The result
    // builds a fresh index, since positions shift.
    std::vector<ModelEntry> kept;
    kept.reserve(entries_.size());
    for (const auto& e : entries_)
        if (!names.contains(render(e.first))) kept.push_back(e);
    return SolverModel(std::move(kept));
}

// ---------------------------------------------------------------------------------------------

support::Doc pPrintGroup(const Group& g) {
    std::vector<support::Doc> ds;
    // A member with count 3 is printed three times; a count of 0 or less prints nothing.
    for (const auto& [x, c] : g.items())
        for (std::int64_t k = 0; k < c; ++k) ds.push_back(pPrint(x));
    return support::list(std::move(ds));
}

support::Doc pPrintGroupSet(const GroupSet& gs) {
    std::vector<support::Doc> ds;
    for (const auto& g : gs) ds.push_back(pPrintGroup(g));
    return support::list(std::move(ds));
}

// ---------------------------------------------------------------------------------------------

VarNumbering::VarNumbering(std::vector<UV> vars) : vars_(std::move(vars)) {
    for (std::size_t i = 0; i < vars_.size(); ++i) first_.emplace(vars_[i], i);
}

// Positions count from 0: for the variables a, b, a the answer is 0 for a and 1 for b.
std::optional<std::size_t> VarNumbering::find(const UV& x) const {
    auto it = first_.find(x);
    if (it == first_.end()) return std::nullopt;
    return it->second;
}

}  // namespace constraint
