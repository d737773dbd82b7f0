/*
 * Turns one constraint text into a sum compared with zero and prints it in prefix notation. The
 * constructor cuts the text at "+" and at the relation, moves the right side over by flipping
 * signs, and then decides whether the line is trivial, impossible or to be written. In the last
 * case processaPolinomi runs, registering nonlinear monomials with the shared Problema and giving
 * every monomial a name and denominator factors. escriuPolinomi needs those results, since a
 * trivial or impossible line leaves monomis empty.
 */
#include "tarvik/ConstraintLine.hpp"

#include <algorithm>
#include <map>

#include "support/Fatal.hpp"

namespace tarvik {

// Only the blank is dropped, so a tab stays in the text. An empty line becomes ";", which the
// constructor then refuses for having no relation.
std::string copia_nBc(std::string_view line) {
    std::string copy;
    copy.reserve(line.size() + 1);
    for (char c : line)
        if (c != ' ') copy += c;
    if (copy.empty() || copy.back() != ';') copy += ';';
    return copy;
}

Polinomi::Polinomi(std::string_view line, const LineContext& context, Problema& problema) {
    const std::string text(line);
    std::vector<Monomi> list;
    auto keep = [&](Monomi m) {
        if (m.num == 0) return;  // Gone from the sum with its variables.
        // Counts are taken before the line is classified, so ocurr is filled even when the line
        // turns out trivial.
        afegir_vars_ocurr(m.ocurr);
        list.push_back(std::move(m));
    };

    std::size_t cur = 0;
    for (;;) {
        std::size_t stop = text.find_first_of("+><=", cur);
        if (stop == std::string::npos) support::fatalRaw("no relation in " + quoted(line));
        keep(Monomi(std::string_view(text).substr(cur, stop - cur), true, context.boolean));
        cur = stop;
        if (text[cur] != '+') break;
        ++cur;
    }

    // "==" is taken as two characters and refused just below, while "=>" is taken as "=" and its
    // ">" is caught as a second relation.
    std::size_t len = (cur + 1 < text.size() && text[cur + 1] == '=') ? 2 : 1;
    relacio = text.substr(cur, len);
    if (relacio != ">=" && relacio != "<=" && relacio != "=" && relacio != ">" && relacio != "<")
        support::fatalRaw("bad relation \"" + relacio + "\" in " + quoted(line));
    cur += len;

    for (;;) {
        std::size_t stop = text.find_first_of("+;", cur);  // The final ";" is always there.
        if (text.find_first_of("<>=", cur) < stop)
            support::fatalRaw("second relation in " + quoted(line));
        keep(Monomi(std::string_view(text).substr(cur, stop - cur), false, context.boolean));
        cur = stop + 1;
        if (text[stop] != '+') break;
    }
    // Text after the terminating ";" would be a second constraint silently dropped.
    if (text.find_first_not_of(';', cur) != std::string::npos)
        support::fatalRaw("text after \";\" in " + quoted(line));

    // With no monomials left the line reads 0 rel 0, which holds for these three relations; "<"
    // and ">" fall through to "false" further down.
    if (list.empty() && (relacio == ">=" || relacio == "=" || relacio == "<=")) {
        trivial = true;
        return;
    }
    const Int low = context.low;
    // When no monomial is subtracted, the least domain value settles the line: x.y+3>=0 holds for
    // all values from 0 up, whereas a strict ">" needs them above 0.
    const bool mayBeTrivial = low > 0 ? (relacio == ">=" || relacio == ">") : (low == 0 && relacio == ">=");
    if (mayBeTrivial && !list.empty() &&
        std::none_of(list.begin(), list.end(), [](const Monomi& m) { return m.signe == "-"; })) {
        trivial = true;
        return;
    }
    if (list.empty()) {
        relacio = "false";
        return;
    }
    processaPolinomi(list, context, problema);
}

void Polinomi::afegir_vars_ocurr(const std::map<std::string, Int>& counts) {
    for (const auto& [name, count] : counts) ocurr[name] += count;
}

void Polinomi::processaPolinomi(const std::vector<Monomi>& list, const LineContext& context, Problema& problema) {
    std::vector<MonNOREP> distinct;
    std::map<ExpMap, int> position;  // varexps of each distinct monomial, to its place in distinct.
    monomis.resize(list.size());
    // From the last monomial to the first: the distinct monomials are collected in the order of
    // their last occurrences, counted from the end of the line.
    for (std::size_t i = list.size(); i-- > 0;) {
        const Monomi& m = list[i];
        MonomiPOL& p = monomis[i];
        p.signe = m.signe;
        p.num = m.num;
        // Fewer variables than the degree means some exponent exceeds 1: x^2.y has 2 variables and
        // degree 3.
        if (m.varexps.size() < static_cast<std::size_t>(m.grau)) problema.hihaEXPS = true;
        std::string name;
        if (m.eslineal(name)) {
            p.nom = name;
            p.index = -1;
            // The variable stands for a numerator, so its coefficient is also divided by the
            // domain's den: x/3 with den 10 gets [3, 10]. A denominator of 1 is left out because
            // escriureConstant reads a leading 1 as no division at all. Constants are not scaled.
            if (context.scaling && !name.empty()) {
                if (m.den != 1) p.dens.push_back(m.den);
                p.dens.push_back(context.den);
            } else {
                p.dens.push_back(m.den);
            }
            continue;
        }
        p.dens.push_back(m.den);
        auto [it, added] = position.emplace(m.varexps, static_cast<int>(distinct.size()));
        if (added) distinct.push_back(MonNOREP{m.varexps, m.grau, "", {}});
        p.index = it->second;
    }
    // Walking backwards registers monomials by their last occurrence from left to right, which
    // fixes the numbering of new product variables. For nonlinear A+B+A+C, distinct is [C, A, B]
    // and the calls go B, A, C.
    for (std::size_t j = distinct.size(); j-- > 0;) {
        MonNOREP& d = distinct[j];
        if (context.scaling) d.dens = get_values_basexp(context.den, d.grau);
        d.nom = problema.addifNoE(d.varexps, d.grau);
    }
    for (std::size_t i = 0; i < monomis.size(); ++i) {
        MonomiPOL& p = monomis[i];
        if (p.index == -1) continue;
        const MonNOREP& d = distinct[static_cast<std::size_t>(p.index)];
        p.nom = d.nom;
        // Filled only when scaling: a product of degree 2 over den 10 is divided by 100 besides
        // its own denominator.
        if (!d.dens.empty()) {
            p.dens.clear();
            if (list[i].den != 1) p.dens.push_back(list[i].den);
            p.dens.insert(p.dens.end(), d.dens.begin(), d.dens.end());
        }
    }
}

// dens must not be empty, and a 1 may stand first only if it is the sole factor, as the rest would
// be ignored.
void escriureConstant(std::ostream& out, Int a, const std::vector<Int>& dens) {
    if (dens.front() == 1) {
        out << a << " ";
    } else if (dens.size() == 1) {
        out << "(/ " << a << " " << dens.front() << ") ";
    } else {
        out << "(/ " << a << " (*";
        for (Int d : dens) out << " " << d;
        out << ")) ";
    }
}

void escriureMonomiPOL(std::ostream& out, const MonomiPOL& m) {
    const bool negative = m.signe == "-";
    if (negative) out << "(~ ";
    if (m.nom.empty()) {
        escriureConstant(out, m.num, m.dens);
    } else if (m.num == 1 && m.dens.front() == 1) {
        out << m.nom << " ";
    } else {
        out << "(* ";
        escriureConstant(out, m.num, m.dens);
        out << m.nom << ") ";
    }
    if (negative) out << ") ";
}

// For x>=3 this gives "(>= (+ s_x (~ 3 ) ) 0)"; a lone monomial is written without the "+".
void Polinomi::escriuPolinomi(std::ostream& out) const {
    out << "(" << relacio << " ";
    if (monomis.size() == 1) {
        escriureMonomiPOL(out, monomis.front());
    } else {
        out << "(+ ";
        for (const MonomiPOL& m : monomis) escriureMonomiPOL(out, m);
        out << ")";
    }
    out << " 0)\n";
}

}  // namespace tarvik
