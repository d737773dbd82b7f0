// The sorts of a module by name: the subsort order as a closed relation over the sort names,
// least sorts of the terms of its equations, sort-decreasingness and preregularity over every
// choice of sorts at or below the declared ones (within a budget: past it, the module counts as
// neither), and the extra variables' reach.

#include "corvane/Parser/Module/ModuleSorts.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/Fatal.hpp"

namespace corvane::obj {

std::string termText(const Term& t) {
    std::string out = t.name;
    if (t.args.empty()) return out;
    out += "(";
    for (std::size_t i = 0; i < t.args.size(); ++i) {
        if (i > 0) out += ",";
        out += termText(t.args[i]);
    }
    return out + ")";
}

namespace {

// Past this many choices of sorts in one test, or in all tests of one module, a test gives the
// careful answer.
constexpr std::size_t choiceBudget = 10000;
constexpr std::size_t moduleBudget = 200000;

using Profiles = std::vector<std::vector<std::string>>;

struct Declaration {
    std::vector<int> args;
    int result = 0;
    friend bool operator==(const Declaration&, const Declaration&) = default;
};

class Sorts {
public:
    explicit Sorts(const OBJProgram& p) {
        add("Bool");
        for (const auto& s : p.sorts) add(s);
        const std::size_t k = names_.size();
        leq_.assign(k, std::vector<bool>(k, false));
        for (std::size_t i = 0; i < k; ++i) leq_[i][i] = true;
        // A chain names its sorts from the lowest; one that names an undeclared sort adds nothing.
        for (const auto& chain : p.chains) {
            std::vector<int> ids;
            for (const auto& s : chain) {
                auto it = index_.find(s);
                if (it == index_.end()) break;
                ids.push_back(it->second);
            }
            if (ids.size() != chain.size()) continue;
            for (std::size_t i = 1; i < ids.size(); ++i) leq_[ids[i - 1]][ids[i]] = true;
        }
        for (std::size_t m = 0; m < k; ++m)
            for (std::size_t i = 0; i < k; ++i)
                if (leq_[i][m])
                    for (std::size_t j = 0; j < k; ++j)
                        if (leq_[m][j]) leq_[i][j] = true;
        for (const auto& o : p.ops) {
            Declaration d;
            bool known = true;
            for (std::size_t i = 0; i < o.profile.size(); ++i) {
                auto it = index_.find(o.profile[i]);
                if (it == index_.end()) {
                    known = false;
                    break;
                }
                if (i + 1 < o.profile.size())
                    d.args.push_back(it->second);
                else
                    d.result = it->second;
            }
            if (!known) continue;
            auto& ds = decls_[o.name];
            if (std::find(ds.begin(), ds.end(), d) == ds.end()) ds.push_back(std::move(d));
        }
        for (const auto& [name, sort] : p.vars) {
            auto it = index_.find(sort);
            if (it != index_.end()) varSorts_.emplace(name, it->second);  // The first declaration wins.
        }
    }

    std::size_t size() const { return names_.size(); }
    const std::string& name(int s) const { return names_[s]; }
    bool leq(int a, int b) const { return leq_[a][b]; }
    std::vector<int> below(int s) const {
        std::vector<int> out;
        for (std::size_t t = 0; t < size(); ++t)
            if (leq_[t][s]) out.push_back(static_cast<int>(t));
        return out;
    }
    const std::vector<Declaration>* decls(const std::string& op) const {
        auto it = decls_.find(op);
        return it == decls_.end() ? nullptr : &it->second;
    }
    std::optional<int> varSort(const std::string& v) const {
        auto it = varSorts_.find(v);
        if (it == varSorts_.end()) return std::nullopt;
        return it->second;
    }

    // The least of the result sorts of the declarations that take these argument sorts: nothing
    // when none does (candidates empty) or when no candidate lies below all the others.
    struct Choice {
        bool any = false;
        std::optional<int> least;
    };
    Choice choose(const std::vector<Declaration>& ds, const std::vector<int>& args) const {
        std::vector<int> candidates;
        for (const auto& d : ds) {
            if (d.args.size() != args.size()) continue;
            bool fits = true;
            for (std::size_t i = 0; fits && i < args.size(); ++i) fits = leq(args[i], d.args[i]);
            if (fits) candidates.push_back(d.result);
        }
        Choice c;
        c.any = !candidates.empty();
        for (int s : candidates) {
            bool least = true;
            for (int t : candidates) least = least && leq(s, t);
            if (least) {
                c.least = s;
                break;
            }
        }
        return c;
    }

private:
    void add(const std::string& s) {
        if (index_.emplace(s, static_cast<int>(names_.size())).second) names_.push_back(s);
    }
    std::vector<std::string> names_;
    std::map<std::string, int> index_;
    std::vector<std::vector<bool>> leq_;
    std::map<std::string, std::vector<Declaration>> decls_;
    std::map<std::string, int> varSorts_;
};

using Typing = std::map<std::string, int>;  // Variable name to sort.

// The least sort of t with its variables at the typing's sorts (else their declared ones).
// Nothing where a name is unknown (an undeclared operator or sort is reported elsewhere); with
// `fail`, the innermost term that has no sort or no least sort.
struct Failure {
    std::string term;
    bool noneAtAll = false;  // No declaration fits, as against no least among those that do.
};
std::optional<int> leastSort(const Sorts& sorts, const Term& t, const Typing& typing, std::optional<Failure>* fail) {
    if (t.kind == Term::Kind::Var) {
        if (auto it = typing.find(t.name); it != typing.end()) return it->second;
        return sorts.varSort(t.name);
    }
    std::vector<int> args;
    for (const auto& a : t.args) {
        std::optional<int> s = leastSort(sorts, a, typing, fail);
        if (!s) return std::nullopt;
        args.push_back(*s);
    }
    const auto* ds = sorts.decls(t.name);
    if (ds == nullptr) return std::nullopt;
    Sorts::Choice c = sorts.choose(*ds, args);
    if (!c.least && fail != nullptr && !*fail) *fail = Failure{termText(t), !c.any};
    return c.least;
}

void variablesOf(const Term& t, std::set<std::string>& out) {
    if (t.kind == Term::Kind::Var) {
        out.insert(t.name);
        return;
    }
    for (const auto& a : t.args) variablesOf(a, out);
}

// Calls visit with every typing of the variables at or below their declared sorts, first
// variable slowest, until visit returns true (then true). Past the budget: nullopt.
template <class Visit>
std::optional<bool> anyTyping(const Sorts& sorts, const std::set<std::string>& vs, std::size_t& spent, Visit&& visit) {
    std::vector<std::string> names;
    std::vector<std::vector<int>> choices;
    std::size_t count = 1;
    for (const auto& v : vs) {
        std::optional<int> s = sorts.varSort(v);
        if (!s) continue;
        names.push_back(v);
        choices.push_back(sorts.below(*s));
        count *= choices.back().size();
        if (count > choiceBudget) return std::nullopt;
    }
    if (spent + count > moduleBudget) return std::nullopt;
    spent += count;
    std::vector<std::size_t> at(names.size(), 0);
    while (true) {
        Typing typing;
        for (std::size_t i = 0; i < names.size(); ++i) typing.emplace(names[i], choices[i][at[i]]);
        if (visit(typing)) return true;
        std::size_t i = names.size();
        while (i > 0) {
            --i;
            if (++at[i] < choices[i].size()) break;
            at[i] = 0;
            if (i == 0) return false;
        }
        if (names.empty()) return false;
    }
}

// Every application of an operator of the equations has a least sort whatever the sorts of its
// arguments (each at or below a sort some declaration takes there). Nothing past the budget.
bool preregular(const Sorts& sorts, const std::set<std::string>& ops) {
    std::size_t spent = 0;
    for (const auto& op : ops) {
        const auto* ds = sorts.decls(op);
        if (ds == nullptr || ds->size() < 2) continue;  // One declaration has one result.
        const std::size_t arity = ds->front().args.size();
        std::vector<std::vector<int>> choices(arity);
        std::size_t count = 1;
        for (std::size_t i = 0; i < arity; ++i) {
            std::set<int> at;
            for (const auto& d : *ds)
                if (d.args.size() == arity)
                    for (int s : sorts.below(d.args[i])) at.insert(s);
            choices[i].assign(at.begin(), at.end());
            count *= choices[i].size();
            if (count == 0) break;
            if (spent + count > moduleBudget) return false;
        }
        spent += count;
        if (count == 0) continue;
        std::vector<std::size_t> idx(arity, 0);
        while (true) {
            std::vector<int> args;
            for (std::size_t i = 0; i < arity; ++i) args.push_back(choices[i][idx[i]]);
            Sorts::Choice c = sorts.choose(*ds, args);
            if (c.any && !c.least) return false;
            std::size_t i = arity;
            bool done = arity == 0;
            while (i > 0) {
                --i;
                if (++idx[i] < choices[i].size()) break;
                idx[i] = 0;
                if (i == 0) done = true;
            }
            if (done) break;
        }
    }
    return true;
}

void operatorsOf(const Term& t, std::set<std::string>& out) {
    if (t.kind == Term::Kind::Var) return;
    out.insert(t.name);
    for (const auto& a : t.args) operatorsOf(a, out);
}

// contains[s][t]: a term of a sort at or below s can hold a subterm of sort t, through the
// declarations of every operator of the module.
std::vector<std::vector<bool>> containment(const Sorts& sorts, const OBJProgram& p) {
    const std::size_t k = sorts.size();
    std::vector<std::vector<bool>> c(k, std::vector<bool>(k, false));
    for (std::size_t s = 0; s < k; ++s)
        for (std::size_t t = 0; t < k; ++t) c[s][t] = sorts.leq(static_cast<int>(t), static_cast<int>(s));
    std::set<std::string> names;
    for (const auto& o : p.ops) names.insert(o.name);
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& n : names) {
            const auto* ds = sorts.decls(n);
            if (ds == nullptr) continue;
            for (const auto& d : *ds)
                for (std::size_t s = 0; s < k; ++s) {
                    if (!sorts.leq(d.result, static_cast<int>(s))) continue;
                    for (int a : d.args)
                        for (std::size_t t = 0; t < k; ++t)
                            if (c[a][t] && !c[s][t]) c[s][t] = changed = true;
                }
        }
    }
    return c;
}

}  // namespace

SortReading readSorts(const OBJProgram& p) {
    const Sorts sorts(p);
    // Every term has a least sort with its variables at their declared sorts.
    std::set<std::string> ops;
    for (const auto& e : p.eqs) {
        for (const Term* t : {&e.left, &e.right}) {
            std::optional<Failure> fail;
            leastSort(sorts, *t, {}, &fail);
            if (fail) {
                if (fail->noneAtAll) support::fatal("TRS", "Term " + fail->term + " has no compatible sort declaration");
                support::fatal("Terms", "Term " + fail->term + " has no least sort.");
            }
            operatorsOf(*t, ops);
        }
    }

    SortReading out;
    std::size_t spent = 0;
    out.kinds = !preregular(sorts, ops);
    // Sort-decreasing: under every typing, the right side's least sort at or below the left's.
    // Least sorts only fall with the sorts of the variables (the module is preregular here), so
    // where the left side's root has one declaration, and so one sort, the variables' own sorts
    // decide.
    for (const auto& e : p.eqs) {
        if (out.kinds) break;
        std::set<std::string> vs;
        const auto* root = sorts.decls(e.left.name);
        if (root == nullptr || root->size() != 1) {
            variablesOf(e.left, vs);
            variablesOf(e.right, vs);
        }
        std::optional<bool> raises = anyTyping(sorts, vs, spent, [&](const Typing& typing) {
            std::optional<int> l = leastSort(sorts, e.left, typing, nullptr);
            std::optional<int> r = leastSort(sorts, e.right, typing, nullptr);
            return !l || !r || !sorts.leq(*r, *l);
        });
        out.kinds = !raises || *raises;
    }

    // Extra variables.
    std::vector<std::vector<bool>> contains;
    std::set<int> instanceSorts;
    bool anySort = false;
    for (const auto& e : p.eqs) {
        std::set<std::string> left, right;
        variablesOf(e.left, left);
        variablesOf(e.right, right);
        for (const auto& y : right) {
            if (left.contains(y)) continue;
            std::optional<int> ys = sorts.varSort(y);
            if (!ys) continue;
            std::optional<bool> loop = anyTyping(sorts, left, spent, [&](const Typing& typing) {
                std::optional<int> l = leastSort(sorts, e.left, typing, nullptr);
                return l && sorts.leq(*l, *ys);
            });
            if (loop && *loop) {
                out.extraVariableLoop = true;
                continue;
            }
            if (contains.empty()) {
                contains = containment(sorts, p);
                // The least sorts of the instances of every left side; any sort past the budget.
                for (const auto& other : p.eqs) {
                    std::set<std::string> vs;
                    variablesOf(other.left, vs);
                    std::optional<bool> past = anyTyping(sorts, vs, spent, [&](const Typing& typing) {
                        std::optional<int> l = leastSort(sorts, other.left, typing, nullptr);
                        if (l) instanceSorts.insert(*l);
                        return !l;
                    });
                    if (!past || *past) anySort = true;
                }
            }
            bool reaches = !loop || anySort;
            for (int l : instanceSorts) reaches = reaches || contains[*ys][l];
            out.extraVariableOpen = out.extraVariableOpen || reaches;
        }
    }
    return out;
}

OBJProgram overKinds(OBJProgram p) {
    const Sorts sorts(p);
    const std::size_t k = sorts.size();
    // The connected parts of the subsort graph, each named by its first sort; the parts of the
    // two sides of a sentence are one, and so are two parts whose sorts are results of one
    // operator of the equations on arguments of the same parts.
    std::vector<int> part(k);
    for (std::size_t i = 0; i < k; ++i) part[i] = static_cast<int>(i);
    auto find = [&part](int i) {
        while (part[i] != i) i = part[i] = part[part[i]];
        return i;
    };
    auto join = [&](int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b) return false;
        if (b < a) std::swap(a, b);
        part[b] = a;
        return true;
    };
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j < k; ++j)
            if (sorts.leq(static_cast<int>(i), static_cast<int>(j))) join(static_cast<int>(i), static_cast<int>(j));
    std::set<std::string> used;
    for (const auto& e : p.eqs) {
        operatorsOf(e.left, used);
        operatorsOf(e.right, used);
        // A rule may take a term to another kind (c => d, with c and d of unrelated sorts):
        // the two are one then, and a term that holds a rewritten one keeps a sort.
        std::optional<int> l = leastSort(sorts, e.left, {}, nullptr);
        std::optional<int> r = leastSort(sorts, e.right, {}, nullptr);
        if (l && r) join(*l, *r);
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (const auto& op : used) {
            const auto* ds = sorts.decls(op);
            if (ds == nullptr) continue;
            std::map<std::vector<int>, int> resultOf;  // By the parts of the arguments.
            for (const auto& d : *ds) {
                std::vector<int> args;
                for (int a : d.args) args.push_back(find(a));
                auto [it, fresh] = resultOf.emplace(args, d.result);
                if (!fresh) joined = join(it->second, d.result) || joined;
            }
        }
    }
    std::map<std::string, std::string> of;
    for (std::size_t i = 0; i < k; ++i) of[sorts.name(static_cast<int>(i))] = sorts.name(find(static_cast<int>(i)));
    auto map = [&of](std::string& s) {
        if (auto it = of.find(s); it != of.end()) s = it->second;
    };
    for (auto& o : p.ops)
        for (auto& s : o.profile) map(s);
    for (auto& v : p.vars) map(v.second);
    p.chains.clear();
    return p;
}

}  // namespace corvane::obj
