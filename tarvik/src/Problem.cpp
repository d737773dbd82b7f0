#include "tarvik/Problem.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "support/Fatal.hpp"

namespace tarvik {

namespace {

bool sameProduct(const ExpNOLIN& a, const ExpNOLIN& b) { return a.vars == b.vars && a.varexps == b.varexps; }

[[noreturn]] void internalError(const std::string& what) { support::fatal("Problema", "internal error: " + what); }

// Moves the products of l that settled holds for to the front of ok, each in front of the
// ones moved before it.
template <class Settled>
void moveSettled(ExpList& l, ExpList& ok, Settled&& settled) {
    for (auto it = l.begin(); it != l.end();) {
        if (settled(*it)) {
            ok.push_front(*it);
            it = l.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

ExpNOLIN* Problema::make(ExpNOLIN e) {
    store_.push_back(std::make_unique<ExpNOLIN>(std::move(e)));
    return store_.back().get();
}

// ---- Registration ----

std::string Problema::addifNoE(const ExpMap& m, Int degree) {
    // The monomial itself is its key: a text that joins its names could be the same for two
    // products of different names (a name may hold "-"), and they would share one product variable.
    if (auto it = perClau.find(m); it != perClau.end()) return it->second->nom;
    VarSet ones;
    ExpMap higher;
    for (const auto& [v, e] : m) {
        if (e == 1)
            ones.insert(v);
        else
            higher.emplace(v, e);
    }
    std::string nom = obteNOM("x");
    ExpNOLIN* e = make(ExpNOLIN(nom, std::move(ones), std::move(higher), degree));
    perClau.emplace(m, e);
    compostos.push_back(e);
    inserir_a_l_mida(m.size(), e);
    return nom;
}

std::string Problema::obteNOM(const std::string& prefix) { return prefix + std::to_string(comptador_.getInt()); }

void Problema::inserir_a_l_mida(std::size_t n, ExpNOLIN* e) {
    if (n >= ltots.size()) ltots.resize(n + 1);
    ltots[n].push_front(e);
}

void Problema::afegir_vars_ocurr(const std::map<std::string, Int>& counts) {
    for (const auto& [name, count] : counts) ocurr[name] += count;
}

// ---- Linearisation choice ----

void Problema::linealitza() {
    if (ltots.size() < 2) return;
    llistaSC = ltots[1];
    if (ltots.size() < 3) {
        checkSettled();
        return;
    }
    pendents.assign(ltots.size(), ExpList{});
    for (ExpNOLIN* e : ltots[2]) {
        switch (e->tipus) {
            case EV:
            case E: llistaSC.push_front(e); break;
            case VV: llistaVV.push_front(e); break;
            default: pendents[2].push_back(e); break;
        }
    }
    for (std::size_t n = 3; n < ltots.size(); ++n) pendents[n] = ltots[n];
    maxPendent = (ltots.size() == 3 && pendents[2].empty()) ? 1 : ltots.size() - 1;
    if (hihaEXPS) {
        treure_OK();
        tractar_pendents();
    } else {
        treure_OK_NOEXP();
        tractar_pendents_NOEXP();
    }
    checkSettled();
}

void Problema::treure_OK() {
    for (std::size_t n = maxPendent; n >= 2; --n)
        if (!pendents[n].empty()) treure_OK_M(pendents[n], ltots[n], ltots[n - 1]);
    std::size_t top = maxPendent;
    maxPendent = 1;
    for (std::size_t n = top; n >= 2; --n)
        if (!pendents[n].empty()) {
            maxPendent = n;
            break;
        }
}

void Problema::treure_OK_M(ExpList& l, const ExpList& same, const ExpList& smaller) {
    moveSettled(l, llistaOK, [&](ExpNOLIN* a) {
        return std::any_of(same.begin(), same.end(), [&](ExpNOLIN* b) { return a->compara_igM(*b); }) ||
               std::any_of(smaller.begin(), smaller.end(), [&](ExpNOLIN* b) { return a->compara_difM(*b); });
    });
}

void Problema::tractar_pendents() {
    for (std::size_t n = maxPendent; n >= 2; --n)
        if (!pendents[n].empty()) tractar_pendentsM(n, pendents[n]);
}

void Problema::tractar_pendentsM(std::size_t n, ExpList& l) {
    ExpList r;
    while (!l.empty()) {
        ExpNOLIN* a = l.front();
        if (!tractar_pendents_varig(n, a, l)) {
            l.pop_front();
            r.push_back(a);
        }
    }
    while (!r.empty()) tractar_pendents_minocurr(n, r);
}

bool Problema::tractar_pendents_varig(std::size_t n, ExpNOLIN* a, ExpList& l) {
    // A partner with the same variables; an identical product (a partial product may repeat an
    // existing one) has no exponent to split off, so it is passed over and left to the split
    // on one variable.
    auto it = std::find_if(std::next(l.begin()), l.end(), [&](ExpNOLIN* b) {
        return b->totesVars == a->totesVars && !sameProduct(*a, *b);
    });
    if (it == l.end()) return false;
    ExpNOLIN* c = tractar_cas_igvars(*a, **it);
    inserir_a_l_mida(n, c);
    compostos.push_back(c);
    treure_OK_M(l, ExpList{c}, ExpList{});
    ExpList x{c};
    treure_OK_M(x, ltots[n], ltots[n - 1]);
    if (!x.empty()) l.push_front(c);
    return l.empty() || l.front() != a;
}

ExpNOLIN* Problema::tractar_cas_igvars(const ExpNOLIN& a, const ExpNOLIN& b) {
    // A variable with a higher exponent in one and exponent 1 in the other: lower it to 1.
    auto lowerToOne = [&](const ExpNOLIN& p, const ExpNOLIN& q) -> ExpNOLIN* {
        for (const auto& [v, e] : p.varexps) {
            if (!q.vars.count(v)) continue;
            VarSet vars = p.vars;
            vars.insert(v);
            ExpMap exps = p.varexps;
            exps.erase(v);
            return make(ExpNOLIN(obteNOM("y"), std::move(vars), std::move(exps), p.totesVars, NOB, p.grau - e + 1));
        }
        return nullptr;
    };
    if (ExpNOLIN* c = lowerToOne(a, b)) return c;
    if (ExpNOLIN* c = lowerToOne(b, a)) return c;
    // Same exponent-1 variables and the same names with higher exponents: divide the larger
    // power at the first exponent that differs.
    for (auto ia = a.varexps.begin(), ib = b.varexps.begin(); ia != a.varexps.end() && ib != b.varexps.end();
         ++ia, ++ib) {
        if (ia->second == ib->second) continue;
        const ExpNOLIN& big = ia->second > ib->second ? a : b;
        Int to = std::min(ia->second, ib->second);
        Int diff = std::max(ia->second, ib->second) - to;
        ExpMap exps = big.varexps;
        exps[ia->first] = to;
        return make(ExpNOLIN(obteNOM("y"), big.vars, std::move(exps), big.totesVars, NOB, big.grau - diff));
    }
    internalError("two equal products " + a.nom + " and " + b.nom + " paired");
}

void Problema::tractar_pendents_minocurr(std::size_t n, ExpList& r) {
    std::string v = tria_var_heuristica(r, pendents[n - 1]);
    ExpNOLIN* c = lin_segons_varlin(r, v);
    compostos.push_back(c);
    treure_OK_M(r, ExpList{}, ExpList{c});
    ExpList x{c};
    treure_OK_M(pendents[n - 1], x, ExpList{});
    tractar_nouE(n - 1, x);
    inserir_a_l_mida(n - 1, c);
}

ExpNOLIN* Problema::lin_segons_varlin(ExpList& r, const std::string& v) {
    // A power of v is split off whole; without one, v is split off with exponent 1.
    auto it = std::find_if(r.begin(), r.end(), [&](ExpNOLIN* a) { return a->varexps.count(v) > 0; });
    if (it == r.end()) return lin_segons_varlin_NOEXP(r, v);
    ExpNOLIN* a = *it;
    ExpMap exps = a->varexps;
    exps.erase(v);
    return splitOff(r, it, v, a->varexps.at(v), a->vars, std::move(exps));
}

void Problema::tractar_nouE(std::size_t m, ExpList& x) { placeNew(m, x, true); }

void Problema::treure_OK_NOEXP() {
    for (std::size_t n = maxPendent; n >= 2; --n)
        if (!pendents[n].empty()) treure_OK_M_NOEXP(pendents[n], ltots[n - 1]);
    std::size_t top = maxPendent;
    maxPendent = 1;
    for (std::size_t n = top; n >= 2; --n)
        if (!pendents[n].empty()) {
            maxPendent = n;
            break;
        }
}

void Problema::treure_OK_M_NOEXP(ExpList& l, const ExpList& smaller) {
    moveSettled(l, llistaOK, [&](ExpNOLIN* a) {
        return std::any_of(smaller.begin(), smaller.end(), [&](ExpNOLIN* b) { return a->compara_difM_NOEXP(*b); });
    });
}

void Problema::tractar_pendents_NOEXP() {
    for (std::size_t n = maxPendent; n >= 2; --n)
        while (!pendents[n].empty()) tractar_pendents_minocurr_NOEXP(n, pendents[n]);
}

void Problema::tractar_pendents_minocurr_NOEXP(std::size_t n, ExpList& r) {
    std::string v = tria_var_heuristica(r, pendents[n - 1]);
    ExpNOLIN* c = lin_segons_varlin_NOEXP(r, v);
    compostos.push_back(c);
    ExpList x{c};
    treure_OK_M_NOEXP(r, x);
    tractar_nouE_NOEXP(n - 1, x);
    inserir_a_l_mida(n - 1, c);
}

ExpNOLIN* Problema::lin_segons_varlin_NOEXP(ExpList& r, const std::string& v) {
    auto it = std::find_if(r.begin(), r.end(), [&](ExpNOLIN* a) { return a->vars.count(v) > 0; });
    if (it == r.end()) internalError("no pending product holds " + v);
    ExpNOLIN* a = *it;
    VarSet vars = a->vars;
    vars.erase(v);
    return splitOff(r, it, v, 1, std::move(vars), a->varexps);
}

void Problema::tractar_nouE_NOEXP(std::size_t m, ExpList& x) { placeNew(m, x, false); }

// The product at it is v^e times the remainder with the given simple variables and exponents:
// the remainder becomes a new product, and the split one is settled.
ExpNOLIN* Problema::splitOff(ExpList& r, ExpList::iterator it, const std::string& v, Int e, VarSet vars, ExpMap exps) {
    ExpNOLIN* a = *it;
    VarSet all = a->totesVars;
    all.erase(v);
    ExpNOLIN* c = make(ExpNOLIN(obteNOM("y"), std::move(vars), std::move(exps), std::move(all), a->grau - e));
    a->varlin = v;
    a->exp = e;
    a->altre = c->nom;
    llistaOK.push_front(a);
    r.erase(it);
    return c;
}

// The new product x.front() of degree m goes to the list of its kind, or, unless it is settled at
// once, waits among the pending products of its degree.
void Problema::placeNew(std::size_t m, ExpList& x, bool withExps) {
    ExpNOLIN* c = x.front();
    switch (c->tipus) {
        case VV: llistaVV.push_front(c); break;
        case EV:
        case E: llistaSC.push_front(c); break;
        default:
            if (m < 2) internalError("partial product " + c->nom + " of degree 1");
            if (withExps) treure_OK_M(x, ltots[m], ltots[m - 1]);
            else treure_OK_M_NOEXP(x, ltots[m - 1]);
            if (!x.empty()) pendents[m].push_front(c);
            break;
    }
}

void Problema::checkSettled() const {
    // Every product variable needs clauses that define it; one left out would let the solver
    // give it any value and report solutions that are none.
    std::set<const ExpNOLIN*> seen;
    for (const ExpList* l : {&llistaVV, &llistaSC, &llistaOK})
        for (const ExpNOLIN* e : *l)
            if (!seen.insert(e).second) internalError("product variable " + e->nom + " linearised twice");
    for (const ExpNOLIN* e : compostos)
        if (!seen.count(e)) internalError("product variable " + e->nom + " left without linearisation");
}

std::string tria_var_heuristica(const ExpList& p1, const ExpList& p2) {
    std::map<std::string, Int> counts;
    for (const ExpNOLIN* e : p1)
        for (const auto& v : e->totesVars) ++counts[v];
    for (const ExpNOLIN* e : p2)
        for (const auto& v : e->totesVars)
            if (auto it = counts.find(v); it != counts.end()) ++it->second;
    std::string best;
    Int bestCount = 0;
    for (const auto& [v, c] : counts)
        if (best.empty() || c < bestCount) {
            best = v;
            bestCount = c;
        }
    return best;
}

// ---- Declarations file ----

void Problema::ordenalsimples() {
    simples.assign(ocurr.begin(), ocurr.end());
    std::stable_sort(simples.begin(), simples.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
}

void Problema::escriuIniciDecls(std::ostream& out, bool real) const {
    const char* sort = real ? " Real" : " Int";
    out << "(benchmark fileSMT\n:logic " << (real ? "QF_LRA\n" : "QF_LIA\n");
    for (const ExpNOLIN* e : compostos) out << ":extrafuns ((" << e->nom << sort << "))\n";
    for (const auto& [name, count] : simples) out << ":extrafuns ((" << name << sort << "))\n";
}

void Problema::escriuCondicionsSS(std::ostream& out) const {
    for (const auto& [s, count] : simples) out << "(or (= " << s << " 0) (= " << s << " 1))\n";
}

void Problema::escriuCondicionsSS(std::ostream& out, const std::vector<Int>& ints, const std::vector<Fraction>& fracs,
                                  bool negative) const {
    for (const auto& [s, count] : simples) {
        out << "(or ";
        for (Int c : ints) {
            out << "(= " << s << " ";
            escriuNum(out, c);
            out << ") ";
        }
        for (const Fraction& f : fracs) {
            if (negative) {
                out << "(= " << s << " (/ ";
                escriuNum(out, f.num);
                out << " " << f.den << ")) ";
            } else {
                out << "(= " << s << " (/ " << f.num << " " << f.den << ") ) ";
            }
        }
        out << ")\n";
    }
}

void Problema::escriuCondicionsSS(std::ostream& out, Int low, Int high) const {
    for (const auto& [s, count] : simples) {
        out << "(>= " << s << " ";
        escriuNum(out, low);
        out << ")\n";
    }
    for (const auto& [s, count] : simples) {
        out << "(<= " << s << " ";
        escriuNum(out, high);
        out << ")\n";
    }
}

void Problema::escriuCondicionsSC(std::ostream& out) const {
    for (const ExpNOLIN* e : compostos) out << "(or (= " << e->nom << " 0) (= " << e->nom << " 1))\n";
}

void Problema::escriuCondicionsSC_L(std::ostream& out, Int p, Int q, bool negative) const {
    if (negative) return;
    for (const ExpNOLIN* e : compostos) {
        // Below 1 the smallest value bounds no product from below: (1/2)·(1/2) is 1/4. The
        // values are positive there, so 0 is the bound that holds.
        if (q == 1)
            out << "(>= " << e->nom << " " << p << ")\n";
        else if (p < q)
            out << "(>= " << e->nom << " 0)\n";
        else
            out << "(>= " << e->nom << " (/ " << p << " " << q << "))\n";
    }
}

namespace {

using ExpGroup = std::vector<const ExpNOLIN*>;

// The product of the factors: the one factor alone, or (* f1 f2 ...).
void escriu_producte(std::ostream& out, const std::vector<Int>& f) {
    if (f.size() == 1) {
        out << f.front();
        return;
    }
    out << "(*";
    for (Int x : f) out << " " << x;
    out << ")";
}

// Lower bounds -F of a group of products, F the factors of M^k.
void escriu_limitinf_negprodvals(std::ostream& out, const ExpGroup& group, const std::vector<Int>& f) {
    for (const ExpNOLIN* e : group) {
        out << "(>= " << e->nom << " (~ ";
        escriu_producte(out, f);
        out << "))\n";
    }
}

// Upper bounds F of a group of products.
void escriu_limitsup_prodvals(std::ostream& out, const ExpGroup& group, const std::vector<Int>& f) {
    for (const ExpNOLIN* e : group) {
        out << "(<= " << e->nom << " ";
        escriu_producte(out, f);
        out << ")\n";
    }
}

}  // namespace

void Problema::escriuCondicionsSC(std::ostream& out, Int low, Int high) const {
    // A product of degree k over values in [-M, M] lies in [-M^k, M^k]; over non-negative
    // values it is at least low.
    Int m = high;
    if (high < 0 || (low < 0 && -low > high)) m = -low;
    std::map<Int, ExpGroup> byDegree;
    for (const ExpNOLIN* e : compostos) byDegree[e->grau].push_back(e);
    if (low < 0) {
        for (const auto& [k, group] : byDegree) {
            std::vector<Int> f = get_values_basexp(m, k);
            escriu_limitinf_negprodvals(out, group, f);
            escriu_limitsup_prodvals(out, group, f);
        }
    } else {
        for (const ExpNOLIN* e : compostos) out << "(>= " << e->nom << " " << low << ")\n";
        for (const auto& [k, group] : byDegree) escriu_limitsup_prodvals(out, group, get_values_basexp(m, k));
    }
}

// ---- Linearisation clauses ----

std::size_t Problema::splitProducts() const { return llistaVV.size() + llistaSC.size() + llistaOK.size(); }

Int Problema::caseSplitSize(Int values, Int largest) const {
    // For each value, a product of two variables takes a clause for each of them and a split
    // product one. A clause of a power lists the power of the value as int-sized factors and
    // counts once per factor: the power of the greatest magnitude has the most of them.
    Int perValue = 2 * static_cast<Int>(llistaVV.size());
    const Int perFactor = exp_max(largest);
    for (const ExpList* l : {&llistaSC, &llistaOK})
        for (const ExpNOLIN* e : *l) perValue += e->exp >= 2 ? (e->exp + perFactor - 1) / perFactor : 1;
    Int size;
    if (__builtin_mul_overflow(perValue, values, &size)) return std::numeric_limits<Int>::max();
    return size;
}

void Problema::escriuLinealitzacio(std::ostream& out) const {
    for (const ExpNOLIN* e : compostos) {
        e->escriulin0(out);
        e->escriulin1iff(out);
    }
}

void Problema::escriuLinealitzacio(std::ostream& out, std::vector<Int> ints, const std::vector<Fraction>& fracs,
                                   bool negative) const {
    auto zeroIt = std::find(ints.begin(), ints.end(), Int{0});
    const bool zero = zeroIt != ints.end();
    if (zero) ints.erase(zeroIt);
    // A product of negative values can be 1 too, so "product 1 means every factor 1" holds only
    // without negative values.
    const bool one = !negative && std::find(ints.begin(), ints.end(), Int{1}) != ints.end();
    const ExpList* splitLists[] = {&llistaSC, &llistaOK};
    if (!fracs.empty()) {
        for (const ExpNOLIN* e : llistaVV) {
            if (zero) e->escriulin0(out);
            e->escriulinLracVV(out, ints, fracs, negative);
        }
        for (const ExpList* l : splitLists)
            for (const ExpNOLIN* e : *l) {
                if (zero) e->escriulin0(out);
                e->escriulinLracSC(out, ints, fracs, negative);
            }
        return;
    }
    for (const ExpNOLIN* e : llistaVV) {
        if (zero) e->escriulin0(out);
        if (one) e->escriulin1(out);
        e->escriulinLVV(out, ints, negative);
    }
    for (const ExpList* l : splitLists)
        for (const ExpNOLIN* e : *l) {
            if (zero) e->escriulin0(out);
            if (one) e->escriulin1(out);
            e->escriulinLSC(out, ints, negative);
        }
}

void Problema::escriuLinealitzacio(std::ostream& out, Int low, Int high) const {
    const bool negPart = low < 0;
    const Int negEnd = high < 0 ? high : -1;
    const bool zero = low <= 0 && 0 <= high;
    // As for value lists: "product 1 means every factor 1" is sound only without negative
    // values. With them, the value 1 still needs its own clause (x = 1 means m = the other
    // factor), which the positive part gives when it starts at 1.
    const bool one = low <= 1 && 1 <= high && low >= 0;
    const bool posPart = high > 1 || (high == 1 && low < 0);
    for (const ExpNOLIN* e : llistaVV) {
        if (negPart) e->escriulinVVneg(out, low, negEnd);
        if (zero) e->escriulin0(out);
        if (one) e->escriulin1(out);
        if (posPart) e->escriulinVV(out, 1, high);
    }
    const ExpList* splitLists[] = {&llistaSC, &llistaOK};
    for (const ExpList* l : splitLists)
        for (const ExpNOLIN* e : *l) {
            if (negPart) e->escriulinSCneg(out, low, negEnd);
            if (zero) e->escriulin0(out);
            if (one) e->escriulin1(out);
            if (posPart) e->escriulinSC(out, 1, high);
        }
}

}  // namespace tarvik
