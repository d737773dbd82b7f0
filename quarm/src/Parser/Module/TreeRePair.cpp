/*
 * Compresses the terms of a theory's rules by grammar: it repeatedly finds the most frequent pair
 * of a symbol and a symbol directly below it at one argument position, and replaces that pair with
 * a fresh symbol. The terms come from the rules, each round counts the pairs over all terms and
 * rewrites the whole list, and the replaced pairs are kept in the order of their symbols. The last
 * step renders the terms before and after as a text report.
 */
#include "quarm/Parser/Module/TreeRePair.hpp"

#include <map>

#include "support/Doc.hpp"
#include "support/Stack.hpp"

namespace quarm::maude {

using Term = trs::MaudeTerm;

std::vector<Term> getTRSTerms(const std::set<trs::CRule<Term>>& rules) {
    std::vector<Term> out;
    for (const auto& r : rules) {
        out.push_back(r.rule.left);
        out.push_back(r.rule.right);
        for (const auto& c : r.conds) {
            out.push_back(c.left);
            out.push_back(c.right);
        }
    }
    return out;
}

// A child without arguments gives no digram: f(g(a),b) yields just (f,1,g). Positions count from
// 1.
std::vector<Digram> getDigrams(const std::vector<Term>& terms) {
    std::vector<Digram> out;
    for (const auto& t : terms) {
        // Pre-order: a node's own digrams, then those of its arguments left to right.
        std::vector<const Term*> stack{&t};
        while (!stack.empty()) {
            const Term* u = stack.back();
            stack.pop_back();
            if (!u->isF()) continue;
            const auto& args = u->args();
            for (std::size_t i = 0; i < args.size(); ++i)
                if (args[i].isF() && !args[i].args().empty())
                    out.push_back(Digram{u->symbol(), static_cast<std::int64_t>(i + 1), args[i].symbol()});
            for (auto it = args.rbegin(); it != args.rend(); ++it) stack.push_back(&*it);
        }
    }
    return out;
}

namespace {
// Works top-down: with d = (f,2,g), f(a,g(b,c),e) becomes h(a,b,c,e). Overlapping pairs are taken
// from the outside, so with (f,1,f) the term f(f(f(a))) becomes h(f(a)), the middle f being used
// up.
Term replaceIn(const Digram& d, const trs::MaudeSymbol& h, const Term& t) {
    if (!t.isF()) return t;
    const auto& args = t.args();
    auto i = static_cast<std::size_t>(d.position - 1);
    std::vector<Term> next;
    trs::MaudeSymbol f = t.symbol();
    if (f == d.parent && i < args.size() && args[i].isF() && args[i].symbol() == d.child) {
        f = h;
        for (std::size_t k = 0; k < i; ++k) next.push_back(args[k]);
        for (const auto& u : args[i].args()) next.push_back(u);
        for (std::size_t k = i + 1; k < args.size(); ++k) next.push_back(args[k]);
    } else {
        next = args;
    }
    for (auto& a : next) a = replaceIn(d, h, a);
    return Term::F(f, std::move(next));
}
}  // namespace

std::vector<Term> replaceDigram(const Digram& d, const trs::MaudeSymbol& fresh, const std::vector<Term>& terms) {
    std::vector<Term> out;
    support::runOnLargeStack([&] {
        for (const auto& t : terms) out.push_back(replaceIn(d, fresh, t));
    });
    return out;
}

// Ends when no pair occurs twice. Each earlier round merges at least one pair into one node, so
// the terms shrink and the loop terminates.
std::pair<std::vector<Term>, std::vector<Digram>> getTermListExpansion(const trs::MaudeSymbol& seed, std::vector<Term> terms,
                                                                      std::vector<Digram> digrams) {
    trs::MaudeSymbol s = seed;
    while (true) {
        auto all = getDigrams(terms);
        if (all.empty()) break;
        std::map<Digram, std::size_t> counts;
        for (const auto& d : all) ++counts[d];
        auto best = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second >= best->second) best = it;  // Ascending order: ties go to the greatest.
        if (best->second <= 1) break;
        const Digram d = best->first;
        std::int64_t id = trs::getId(s) + 1;
        // The parent loses one argument and gains the child's, so arities 2 and 3 give 2 + 3 - 1 =
        // 4. The id follows the previous symbol's, which keeps fresh symbols distinct from each
        // other.
        trs::MaudeSymbol h = trs::setFArity(trs::getFArity(d.parent) + trs::getFArity(d.child) - 1,
                                            trs::setName("d" + std::to_string(id), trs::setId(id, s)));
        terms = replaceDigram(d, h, terms);
        digrams.push_back(d);
        s = h;
    }
    return {std::move(terms), std::move(digrams)};
}

std::string digramStatistics(const Theory& theory) {
    auto terms = getTRSTerms(trs::getCTRSRules(theory));
    auto termList = [](const std::vector<Term>& ts) { return support::list(ts, [](const Term& t) { return pPrint(t); }); };
    auto symbols = trs::getTRSSymbols(theory);
    std::string out = "TRSTerms: " + support::render(termList(terms)) + "\n\n";
    // Without symbols there is no last one to seed the expansion, and dereferencing rbegin() of an
    // empty set is undefined.
    if (symbols.empty()) return out + "Expansion: (" + support::render(termList(terms)) + ", [])\n\n";
    auto [expanded, digrams] = getTermListExpansion(*symbols.rbegin(), terms, {});
    auto digramList = support::list(digrams, [](const Digram& d) {
        return support::text("[" + trs::getName(d.parent) + "," + std::to_string(d.position) + "," + trs::getName(d.child) + "]");
    });
    auto pair = support::parens(support::fsep({termList(expanded) + support::comma(), digramList}));
    return out + "Expansion: " + support::render(pair) + "\n\n";
}

}  // namespace quarm::maude
