#pragma once
// Small rewrite systems written as text for the tests of the dependency-pair layer. A system
// is built the way the TPDB reader builds one: sorts S (0), Bool (1) and SSharp (2), the
// relation symbols first, then every other symbol in ascending name order; x, y, z, u, v and w
// are variables (after "v_NonEmpty", which is variable 0), every other name a symbol of sort S,
// or of sort SSharp when it begins with an upper-case letter.

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/Framework/Processor/Shared/ProblemClasses.hpp"
#include "support/Doc.hpp"
#include "support/Fatal.hpp"

namespace dptest {

using corvane::OSPlainTRS;
using corvane::OSSym;
using corvane::OSVar;
using corvane::PRule;
using corvane::PTerm;

inline const trs::Sort sortS{0, "S", {}};
inline const trs::Sort sortBool{1, "Bool", {}};
inline const trs::Sort sortSharp{2, "SSharp", {}};
inline const std::string variableNames = "xyzuvw";

// A parsed term over names, before numbering.
struct Raw {
    std::string name;
    std::vector<Raw> args;
    bool call = false;  // Written with parentheses.
};

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    Raw term() {
        Raw r;
        skip();
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == '\''))
            r.name += s_[i_++];
        skip();
        if (i_ < s_.size() && s_[i_] == '(') {
            r.call = true;
            ++i_;
            skip();
            if (s_[i_] == ')') {
                ++i_;
                return r;
            }
            while (true) {
                r.args.push_back(term());
                skip();
                if (s_[i_++] == ')') break;
            }
        }
        return r;
    }
    void expect(std::string_view word) {
        skip();
        if (s_.substr(i_, word.size()) != word) throw std::runtime_error("expected " + std::string(word) + " in " + std::string(s_));
        i_ += word.size();
    }

private:
    void skip() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    std::string_view s_;
    std::size_t i_ = 0;
};

inline bool isVariable(const Raw& r) { return !r.call && r.name.size() == 1 && variableNames.find(r.name[0]) != std::string::npos; }

// Symbols and variables of a family of systems that share one signature.
class Signature {
public:
    // Every symbol of the rules (and pairs) of the systems to build.
    explicit Signature(const std::vector<std::string>& rules) {
        std::map<std::string, std::size_t> arities;
        for (const auto& text : rules) {
            Reader rd(text);
            collect(rd.term(), arities);
            rd.expect("->");
            collect(rd.term(), arities);
        }
        std::int64_t id = 0;
        for (const char* rel : {"_->*_", "_->_"}) {
            relations.insert(OSSym{trs::IdFTRS{id++, rel, 2}, {trs::FSort<>{{sortS, sortS}, sortBool, {trs::ExtraProperty::MP(2)}}}});
        }
        for (const auto& [name, arity] : arities) {
            std::vector<trs::Sort> ins(arity, sortS);
            trs::Sort out = std::isupper(static_cast<unsigned char>(name[0])) ? sortSharp : sortS;
            symbols.emplace(name, OSSym{trs::IdFTRS{id++, name, static_cast<std::int64_t>(arity)}, {trs::FSort<>{ins, out, {}}}});
        }
        variables.insert(OSVar{trs::IdVTRS{0, "v_NonEmpty"}, sortS});
        for (std::size_t k = 0; k < variableNames.size(); ++k)
            variables.insert(OSVar{trs::IdVTRS{static_cast<std::int64_t>(k + 1), std::string(1, variableNames[k])}, sortS});
    }

    PTerm term(const Raw& r) const {
        if (isVariable(r)) return PTerm::V(OSVar{trs::IdVTRS{static_cast<std::int64_t>(variableNames.find(r.name[0]) + 1), r.name}, sortS});
        std::vector<PTerm> args;
        for (const auto& a : r.args) args.push_back(term(a));
        return PTerm::F(symbols.at(r.name), std::move(args));
    }
    PTerm term(std::string_view text) const {
        Reader rd(text);
        return term(rd.term());
    }
    PRule rule(std::string_view text) const {
        Reader rd(text);
        PTerm l = term(rd.term());
        rd.expect("->");
        return PRule{l, term(rd.term())};
    }
    const OSSym& symbol(const std::string& name) const { return symbols.at(name); }

    // A system with these rules: defined symbols the roots of left-hand sides, every other
    // symbol a constructor, all variables, sorts S and Bool (and SSharp for pairs).
    OSPlainTRS system(const std::vector<std::string>& rules, trs::TRSLabel label = trs::TRSLabel::RULES) const {
        corvane::PRules rs;
        std::set<OSSym> defined, used;
        for (const auto& t : rules) {
            PRule r = rule(t);
            if (r.left.isF()) defined.insert(r.left.symbol());
            for (const auto& f : trs::symbols(r.left)) used.insert(f);
            for (const auto& f : trs::symbols(r.right)) used.insert(f);
            rs.insert(r);
        }
        std::set<OSSym> constructors;
        for (const auto& [name, f] : symbols)
            if (!defined.contains(f)) constructors.insert(f);
        std::set<trs::Sort> sorts{sortS, sortBool};
        if (label == trs::TRSLabel::PAIRS) sorts.insert(sortSharp);
        trs::TRS<OSSym, OSVar> base{{defined, constructors, relations}, variables, rs, label};
        return OSPlainTRS{base, trs::OSSignature{sorts, support::Graph(static_cast<int>(sorts.size()), {})}};
    }

    std::set<OSSym> relations;
    std::map<std::string, OSSym> symbols;
    std::set<OSVar> variables;

private:
    static void collect(const Raw& r, std::map<std::string, std::size_t>& arities) {
        if (isVariable(r)) return;
        arities.emplace(r.name, r.args.size());
        for (const auto& a : r.args) collect(a, arities);
    }
};

inline std::string render(const support::Doc& d) { return support::render(d); }

// The rules of a system, one "l -> r" per element, in set order.
inline std::vector<std::string> ruleTexts(const OSPlainTRS& s) {
    std::vector<std::string> out;
    for (const auto& r : getTRSRules(s)) out.push_back(support::render(pPrint(r)));
    return out;
}

// The minimality schemes the pair processors' tests use most.
inline constexpr corvane::PScheme MM{corvane::Minimality::M, corvane::Minimality::M};
inline constexpr corvane::PScheme AA{corvane::Minimality::A, corvane::Minimality::A};

// The rules and the pairs of a problem, over the signature of both.
struct Built {
    Signature sig;
    OSPlainTRS r, p;
};
inline Built build(const std::vector<std::string>& rules, const std::vector<std::string>& pairs) {
    std::vector<std::string> all = rules;
    all.insert(all.end(), pairs.begin(), pairs.end());
    Signature sig(all);
    OSPlainTRS r = sig.system(rules);
    OSPlainTRS p = sig.system(pairs, trs::TRSLabel::PAIRS);
    return {sig, r, p};
}

template <class Fn>
std::string fatalMessage(Fn&& fn) {
    try {
        fn();
    } catch (const support::FatalError& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace dptest
