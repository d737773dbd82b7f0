/*
 * Turns arithmetic comparison atoms into linear constraints and gives each distinct one a literal.
 * An atom's constants are registered first, then both sides are summed into buffers indexed by
 * variable, and the result is brought to a common form so that equivalent atoms and their
 * negations can share one entry. Constraints, their negations and their literals lie in parallel
 * lists under one index, which hash tables find from either the constraint or the literal.
 * Changing the objective's bound has to keep these in step.
 */
#include "sindral/LinearArithmetic/ConstraintDatabase.hpp"
#include <iostream>
#include <unordered_map>
#include <unordered_set>

namespace LA {

using sindral::Lit;
using sindral::Term;
using sindral::TermsDB;
using LA::NumberValues;
namespace sym = sindral::sym;

// Gives 0 for ">", 2 for ">=", 4 for "<", 5 for "<=" and -1 for other beginnings. Only the first
// two characters are read.
int parse_predicate_symbol(const std::string& symbol) {
    if (symbol.empty() || (symbol[0] != '<' && symbol[0] != '>')) return -1;
    const int orEqual = symbol.size() > 1 && symbol[1] == '=' ? 1 : 0;
    return (symbol[0] == '<' ? 4 : 0) + (symbol[0] == '<' ? orEqual : 2 * orEqual);
}

const std::string Constraint_database::DUM_NAME = "???";
// The driver's objective constant: an internal name, so no user's constant is taken for it.
const std::string Constraint_database::OBJ_NAME = sindral::internalName("obj");

// The order fixes the indices: the first name gets 0 and the objective 1. Printing uses the name
// table of the database constructed last.
Constraint_database::Constraint_database() {
    add_variable(DUM_NAME, REAL);
    add_variable(OBJ_NAME, INT);
    Variable::var_names = &variable_names;
}

Constraint_database::~Constraint_database() {
    // Another database may have installed its own table since, and that one must stay.
    if (Variable::var_names == &variable_names) Variable::var_names = nullptr;
}

int Constraint_database::add_variable(const std::string& name, Sort s) {
    int n = variable_names.size();
    // The insertion yields the index already stored for a known name, and n for a new one. A known
    // name keeps its first sort.
    int x = variable_table.insert(name, n);
    if (x == n) {
        variable_names.push(name);
        sorts.push(s);
    }
    return x;
}

int Constraint_database::variable(const std::string& name) const {
    const int* x = variable_table.find(name);
    return x == nullptr ? -1 : *x;
}

namespace {
bool isArithmeticOperator(int code) {
    return code == sym::Plus || code == sym::Minus || code == sym::UMinus || code == sym::Times || code == sym::Div;
}
}  // namespace

// Registers the constants of a term (explicit stack, each distinct subterm once: atoms may be long
// sums or share their parts). False when the term holds something other than numbers, constants
// and the arithmetic operators.
bool Constraint_database::update_variables(const TermsDB& db, Term t) {
    // Children are marked as seen when pushed, so a shared one is on the stack once. Constants
    // registered before a false return stay registered.
    std::vector<Term> open{t};
    std::unordered_set<Term> seen{t};
    while (!open.empty()) {
        Term u = open.back();
        open.pop_back();
        int code = db.codeTopSymbol(u);
        int n = db.arity(u);
        if (n == 0) {
            const std::string& name = db.topSymbol(u);
            if (TermsDB::isNumeral(name) || TermsDB::isRational(name)) continue;
            int s = db.sortOfTerm(u);
            if (s != sindral::sort::Int && s != sindral::sort::Real) return false;
            if (code == sym::True || code == sym::False) return false;
            add_variable(name, s == db.intSort() ? INT : REAL);
            continue;
        }
        if (!isArithmeticOperator(code) && !(code >= sym::Lt && code <= sym::Ge)) return false;
        for (int i = 0; i < n; ++i)
            if (seen.insert(db.ithChild(u, i)).second) open.push_back(db.ithChild(u, i));
    }
    return true;
}

// factor × t into the buffers and the constant. Products and quotients must have a numeric factor.
// Each distinct subterm is read once: the factors of all its occurrences are summed first, parents
// before children, so a deep or shared term costs its number of distinct subterms.
bool Constraint_database::parse_expression(const TermsDB& db, Term t, const Rational& factor, Rational& constant,
                                           NumberValues& numbers) {
    // The subterms below t through the operators, children before parents; numbers are leaves.
    std::vector<Term> order;
    std::unordered_map<Term, std::size_t> position;
    {
        std::vector<std::pair<Term, bool>> stack{{t, false}};
        std::unordered_set<Term> entered;
        while (!stack.empty()) {
            auto [u, expanded] = stack.back();
            stack.pop_back();
            if (expanded) {
                position.emplace(u, order.size());
                order.push_back(u);
                continue;
            }
            // A shared term can be pushed several times before its first visit; later copies are
            // dropped here. The flagged copy pushed next comes off after the children and gives
            // the term its place in the order.
            if (!entered.insert(u).second) continue;
            stack.push_back({u, true});
            if (numbers.value(u) || !isArithmeticOperator(db.codeTopSymbol(u))) continue;
            for (int i = db.arity(u) - 1; i >= 0; --i)
                if (!entered.count(db.ithChild(u, i))) stack.push_back({db.ithChild(u, i), false});
        }
    }
    std::vector<Rational> factors(order.size());
    std::vector<bool> reached(order.size(), false);
    auto add = [&](Term c, const Rational& f) {
        std::size_t k = position.at(c);
        factors[k] += f;
        reached[k] = true;
    };
    add(t, factor);
    // Walks from parents to children, so a term's factor is complete when it is read. For x + 2 *
    // (x - 3) with factor 1, x collects 1 and then 2, and the number 3 gets -2: the result is 3x
    // with constant -6.
    for (std::size_t k = order.size(); k-- > 0;) {
        // Numeric factors and divisors are also in the order, but their parent reads them directly
        // and passes nothing down.
        if (!reached[k]) continue;                          // Only below a number.
        Term u = order[k];
        // The reference holds while add runs, since factors keeps its size.
        const Rational& f = factors[k];
        int n = db.arity(u);
        if (const Rational* number = numbers.value(u)) {
            constant += *number * f;
            continue;
        }
        switch (db.codeTopSymbol(u)) {
        case sym::Plus:
            for (int i = 0; i < n; ++i) add(db.ithChild(u, i), f);
            continue;
        case sym::Minus:
            if (n == 0) return false;
            add(db.ithChild(u, 0), f);
            for (int i = 1; i < n; ++i) add(db.ithChild(u, i), -f);
            continue;
        case sym::UMinus:
            if (n != 1) return false;
            add(db.ithChild(u, 0), -f);
            continue;
        case sym::Times: {
            // All but one factor must be numbers.
            Rational product(1);
            int rest = -1;
            for (int i = 0; i < n; ++i) {
                if (const Rational* k = numbers.value(db.ithChild(u, i))) product *= *k;
                else if (rest < 0) rest = i;
                else return false;
            }
            // A product of numbers alone goes to the constant; otherwise the one remaining factor
            // takes the numeric product along.
            if (rest < 0) constant += product * f;
            else add(db.ithChild(u, rest), product * f);
            continue;
        }
        case sym::Div: {
            const Rational* d = n == 2 ? numbers.value(db.ithChild(u, 1)) : nullptr;
            // Division by zero or by something that is not a number is refused.
            if (!d || d->is_zero()) return false;
            add(db.ithChild(u, 0), f / *d);
            continue;
        }
        default: break;
        }
        if (n != 0) return false;
        int x = variable(db.topSymbol(u));
        if (x < 0) return false;
        if (!f.is_zero()) coefficient_buffer[x] += f;
        // A variable is listed once, even if its coefficient is zero for now, so that the caller
        // can reset its cells.
        if (!buffer_flags[x]) {
            buffer_flags[x] = true;
            touched_variables.push(x);
        }
    }
    return true;
}

// Brings both sides to the left and the constant back to the right. For x > 2y + 3 the sides get
// -1 and 1, which gives -x + 2y < -3. The coefficients of c must be empty on entry, and c is
// written even when the result is false.
bool Constraint_database::parse_constraint(const TermsDB& db, Term atom, Constraint& c) {
    if (coefficient_buffer.size() < variable_names.size()) {
        coefficient_buffer.grow_to(variable_names.size());
        buffer_flags.grow_to(variable_names.size());
    }
    int code = db.codeTopSymbol(atom);
    Rational left(1), right(-1);
    if (code == sym::Gt || code == sym::Ge) { left = -1; right = 1; }
    c.relation = code == sym::Lt || code == sym::Gt ? LT : LE;
    Rational constant;
    NumberValues numbers(db);
    bool ok = db.arity(atom) == 2 && parse_expression(db, db.ithChild(atom, 0), left, constant, numbers) &&
              parse_expression(db, db.ithChild(atom, 1), right, constant, numbers);
    constant.negate();
    c.constant = constant;
    // Runs after a failed parse too, because the next call expects clean buffers. Variables that
    // cancelled out, as in x - x, are dropped.
    for (int x : touched_variables) {
        buffer_flags[x] = false;
        Rational& k = coefficient_buffer[x];
        if (!k.is_zero()) c.coefficients.insert(k, x);
        k = 0;
    }
    touched_variables.clear();
    return ok;
}

// Returns 0 for an atom it cannot treat, 3 for one that holds without variables and 2 for one that
// fails. Otherwise the lowest bit tells whether the stored constraint or its negation is meant.
// The result may belong to another variable than v if the constraint is already known.
Lit Constraint_database::abstract_literal(TermsDB& db, Term atom, int v) {
    int code = db.codeTopSymbol(atom);
    if (code < sym::Lt || code > sym::Ge) return 0;
    if (!update_variables(db, atom)) return 0;
    Constraint c;
    if (!parse_constraint(db, atom, c)) return 0;
    if (c.coefficients.empty()) {
        int s = c.constant.sign();
        return (c.relation == LE ? s >= 0 : s > 0) ? 3 : 2;
    }
    c.normalize();
    if (c.takes_integer_values(sorts)) {
        c.strengthen();
        // Keeps the sign of the lowest variable positive. For integer x, x >= 3 arrives as -x <=
        // -3, is negated to x < 3 and tightened to x <= 2, so it is the complement of the literal
        // for x <= 2.
        if (c.coefficients.last().value.sign() > 0) return literal(c, v);
        c.negate();
        c.strengthen();
        return literal(c, v) ^ 1;
    }
    // Over reals a strict constraint is stored as the non-strict opposite: x < 3 becomes the
    // complement of -x <= -3.
    if (c.relation == LE) return literal(c, v);
    c.negate();
    return literal(c, v) ^ 1;
}

// The lists grow together, so index n fits them all. For integers the negation is tightened as
// well: x <= 2 gets -x <= -3. A new constraint needs a v of its own, as the literal table is
// searched by variable.
Lit Constraint_database::literal(const Constraint& c, int v) {
    int n = constraints.size();
    int k = constraint_table.insert(c, n);
    if (k != n) return literals[k];
    constraints.push(c);
    negated_constraints.push(c);
    Constraint& negated = negated_constraints.last();
    negated.negate();
    if (negated.takes_integer_values(sorts)) negated.strengthen();
    Lit l = 2 * v + 1;
    literal_table.insert(l, n);
    literals.push(l);
    return l;
}

int Constraint_database::index_of(Lit l) const {
    // The table holds odd literals, and setting the lowest bit lets both signs find the same
    // index.
    const int* k = literal_table.find(l | 1);
    return k == nullptr ? -1 : *k;
}

// The literal must be known, because an index of -1 is not caught here.
const Constraint& Constraint_database::constraint_of(Lit l) const {
    int k = index_of(l);
    return (l & 1) ? constraints[k] : negated_constraints[k];
}

void Constraint_database::print(std::ostream& out, Lit l) const {
    // The two fixed truth values have no entry, so they are handled before the lookup.
    if (l == 3) out << "true";
    else if (l == 2) out << "false";
    else out << constraint_of(l);
}

// The constraint's key changes with its constant, so its node leaves the table first (found in
// its bucket; the bucket's last node fills the hole) and comes back under the new key.
void Constraint_database::update_objective(Lit l, const Rational& value) {
    int k = index_of(l);
    int b = constraint_table.bucket_of(constraints[k]);
    auto& bucket = constraint_table.buckets[b];
    for (int i = 0; i < bucket.size(); ++i)
        if (bucket[i].key == constraints[k]) {
            constraint_table.remove_node(b, i);
            break;
        }
    constraints[k].constant = value;
    // For an integer bound the opposite of x <= 5 is -x <= -6, hence minus the value minus 1. The
    // value is not rounded here, so it has to be an integer already.
    Rational neg = -value;
    neg -= 1;
    negated_constraints[k].constant = neg;
    constraint_table.insert(constraints[k], k);
}

}  // namespace LA
