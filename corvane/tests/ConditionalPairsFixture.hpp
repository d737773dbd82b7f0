#pragma once
// Conditional dependency-pair problems written as text for the tests: "l -> r | s1 ->* t1,
// s2 ->* t2" (a condition "s ->*<- t" is a joinability condition), over one signature as
// DPFixture.hpp builds it. R, P and Q each have as defined symbols the roots of their own left
// sides and every other symbol as constructor; RI is R without rules unless given.

#include <string>
#include <string_view>
#include <vector>

#include "DPFixture.hpp"
#include "corvane/Framework/Processor/Shared/ConditionalPairs.hpp"

namespace condtest {

using corvane::CDPProblem;
using corvane::OSPlainCTRS;
using corvane::PCRule;
using corvane::PCRules;

// The text split at the commas outside parentheses, each piece without surrounding blanks.
inline std::vector<std::string> splitTop(std::string_view s) {
    std::vector<std::string> out;
    int depth = 0;
    std::string cur;
    for (char c : s) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    for (auto& p : out) {
        while (!p.empty() && p.front() == ' ') p.erase(p.begin());
        while (!p.empty() && p.back() == ' ') p.pop_back();
    }
    return out;
}

struct Parsed {
    std::string rule;                                   // "l -> r"
    std::vector<std::pair<trs::CondKind, std::string>> conds;   // "s -> t" with the kind
};
inline Parsed parse(std::string_view text) {
    Parsed out;
    auto bar = text.find(" | ");
    out.rule = std::string(text.substr(0, bar));
    if (bar == std::string_view::npos) return out;
    for (auto& c : splitTop(text.substr(bar + 3))) {
        trs::CondKind k = trs::CondKind::Reach;
        std::string op = " ->* ";
        if (c.find(" ->*<- ") != std::string::npos) {
            k = trs::CondKind::Join;
            op = " ->*<- ";
        }
        auto at = c.find(op);
        out.conds.emplace_back(k, c.substr(0, at) + " -> " + c.substr(at + op.size()));
    }
    return out;
}

struct Built {
    dptest::Signature sig;
    OSPlainCTRS r, p, q;

    PCRule crule(std::string_view text) const {
        auto parsed = parse(text);
        PCRule out{sig.rule(parsed.rule), {}};
        for (const auto& [k, c] : parsed.conds) {
            auto r = sig.rule(c);
            out.conds.push_back({k, r.left, r.right});
        }
        return out;
    }
    OSPlainCTRS system(const std::vector<std::string>& rules, trs::TRSLabel label) const {
        PCRules rs;
        std::set<corvane::OSSym> defined;
        for (const auto& t : rules) {
            auto r = crule(t);
            if (r.rule.left.isF()) defined.insert(r.rule.left.symbol());
            rs.insert(r);
        }
        std::set<corvane::OSSym> constructors;
        for (const auto& [name, f] : sig.symbols)
            if (!defined.contains(f)) constructors.insert(f);
        std::set<trs::Sort> sorts{dptest::sortS, dptest::sortBool, dptest::sortSharp};
        trs::CTRS<corvane::OSSym, corvane::OSVar> base{{defined, constructors, sig.relations}, sig.variables, rs, label};
        return OSPlainCTRS{base, trs::OSSignature{sorts, support::Graph(static_cast<int>(sorts.size()), {})}};
    }
    // The problem with these systems; RI holds the given rules of R, or none.
    CDPProblem problem(corvane::PScheme scheme, const std::vector<std::string>& ri = {}) const {
        return CDPProblem{scheme, r, system(ri, trs::TRSLabel::RULES), p, q};
    }
};

inline std::vector<std::string> signatureTexts(const std::vector<std::string>& all) {
    std::vector<std::string> out;
    for (const auto& t : all) {
        auto parsed = parse(t);
        out.push_back(parsed.rule);
        for (const auto& c : parsed.conds) out.push_back(c.second);
    }
    return out;
}

inline Built build(const std::vector<std::string>& rules, const std::vector<std::string>& pairs,
                   const std::vector<std::string>& qpairs = {}) {
    std::vector<std::string> all = rules;
    all.insert(all.end(), pairs.begin(), pairs.end());
    all.insert(all.end(), qpairs.begin(), qpairs.end());
    Built b{dptest::Signature(signatureTexts(all)), {}, {}, {}};
    b.r = b.system(rules, trs::TRSLabel::RULES);
    b.p = b.system(pairs, trs::TRSLabel::PAIRS);
    b.q = b.system(qpairs, trs::TRSLabel::QPAIRS);
    return b;
}

// The rules of a conditional system, one user form per element, in set order.
inline std::vector<std::string> cruleTexts(const OSPlainCTRS& s) {
    std::vector<std::string> out;
    for (const auto& r : getCTRSRules(s)) out.push_back(support::render(pPrint(r)));
    return out;
}

inline constexpr corvane::PScheme MA{corvane::Minimality::M, corvane::Minimality::A};

}  // namespace condtest
