#pragma once
// Small problems, information records and instrumented processors for the framework's tests:
// every application of a fake processor is written to a shared log, so a test can assert exactly
// which processors ran, on which problems, in which order.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Evaluation.hpp"
#include "framework/Processor.hpp"
#include "framework/Proof.hpp"
#include "framework/Strategy.hpp"
#include "support/Doc.hpp"

namespace fakes {

using framework::Proof;

struct Prob {
    std::string name;
    int size = 0;
    friend bool operator==(const Prob&, const Prob&) = default;
};
inline support::Doc pPrint(const Prob& p) { return support::text(p.name); }

struct Info {
    std::string text;
    friend auto operator<=>(const Info&, const Info&) = default;
};
inline support::Doc pPrint(const Info& i) { return support::text(i.text); }

using Log = std::vector<std::string>;

// What a fake step does with a problem.
enum class Outcome { Yes, No, Fail, Single, Split2, Open };

struct Fake {
    std::string name;
    std::shared_ptr<Log> log;
    std::function<Outcome(const Prob&)> outcome;
};

// A step that offers only the search form: one alternative per outcome.
struct SearchFake {
    std::string name;
    std::shared_ptr<Log> log;
    std::vector<Outcome> outcomes;
};

inline Proof<Prob> perform(const Fake& t, Outcome o, const Prob& p) {
    Info info{t.name};
    switch (o) {
    case Outcome::Yes: return framework::success<Prob>(info, p);
    case Outcome::No: return framework::refuted<Prob>(info, p);
    case Outcome::Fail: return framework::dontKnow<Prob>(info, p);
    case Outcome::Single: return framework::singleP(info, p, Prob{p.name + "'", p.size - 1});
    case Outcome::Split2:
        return framework::andP(info, p, std::vector<Prob>{{p.name + ".1", p.size - 1}, {p.name + ".2", p.size - 1}});
    case Outcome::Open: return framework::openLeaf(Prob{p.name + "'", p.size - 1});
    }
    return framework::dontKnow<Prob>(info, p);
}

// Trees built by hand; node n holds the information and the problem named n.
inline Proof<Prob> leaf(std::string n) { return framework::openLeaf(Prob{std::move(n)}); }
inline Proof<Prob> yesNode(std::string n) { return framework::success<Prob>(Info{n}, Prob{n}); }
inline Proof<Prob> noNode(std::string n) { return framework::refuted<Prob>(Info{n}, Prob{n}); }
inline Proof<Prob> failNode(std::string n) { return framework::dontKnow<Prob>(Info{n}, Prob{n}); }
inline Proof<Prob> single(std::string n, Proof<Prob> child) {
    return Proof<Prob>::Single{framework::someInfo(Info{n}), framework::someInfo(Prob{n}),
                               Proof<Prob>::Child::ready(child)};
}
inline Proof<Prob> andNode(std::string n, std::vector<Proof<Prob>> kids) {
    std::vector<Proof<Prob>::Child> cs;
    for (auto& k : kids) cs.push_back(Proof<Prob>::Child::ready(k));
    return Proof<Prob>::And{framework::someInfo(Info{n}), framework::someInfo(Prob{n}), cs};
}

}  // namespace fakes

template <>
struct framework::Processor<fakes::Fake, fakes::Prob> {
    using Output = fakes::Prob;
    static Proof<fakes::Prob> apply(const fakes::Fake& t, const fakes::Prob& p) {
        t.log->push_back(t.name + "(" + p.name + ")");
        return fakes::perform(t, t.outcome(p), p);
    }
};

template <>
struct framework::Processor<fakes::SearchFake, fakes::Prob> {
    using Output = fakes::Prob;
    static std::vector<Proof<fakes::Prob>> applySearch(const fakes::SearchFake& t, const fakes::Prob& p) {
        t.log->push_back(t.name + "(" + p.name + ")");
        std::vector<Proof<fakes::Prob>> out;
        for (fakes::Outcome o : t.outcomes) out.push_back(fakes::perform(fakes::Fake{t.name, t.log, nullptr}, o, p));
        return out;
    }
};

namespace fakes {

// One instrumented laboratory: fake steps that share one log.
struct Lab {
    std::shared_ptr<Log> log = std::make_shared<Log>();

    framework::Strategy<Prob, Prob> step(std::string name, std::function<Outcome(const Prob&)> outcome) const {
        return framework::step<Prob>(Fake{std::move(name), log, std::move(outcome)});
    }
    framework::Strategy<Prob, Prob> step(std::string name, Outcome o) const {
        return step(std::move(name), [o](const Prob&) { return o; });
    }
    // A step whose outcome depends on the problem's name; `otherwise` for the names not listed.
    framework::Strategy<Prob, Prob> byName(std::string name, std::map<std::string, Outcome> table, Outcome otherwise) const {
        return step(std::move(name), [table, otherwise](const Prob& p) {
            auto it = table.find(p.name);
            return it == table.end() ? otherwise : it->second;
        });
    }
    SearchFake searching(std::string name, std::vector<Outcome> outcomes) const {
        return SearchFake{std::move(name), log, std::move(outcomes)};
    }
    std::string calls() const {
        std::string s;
        for (const auto& c : *log) s += (s.empty() ? "" : " ") + c;
        return s;
    }
};

// The answer word of a solution.
inline std::string word(const framework::Solution<framework::EvaluatedProof>& s) {
    return s.isYes() ? "YES" : s.isNo() ? "NO" : "MAYBE";
}

// A compact structural rendering of a proof tree, for assertions on its shape: kinds with the
// name of their information record; open leaves show their problem; Search shows all
// alternatives (reading them).
template <class L>
std::string shape(const Proof<L>& p);

template <class L>
std::string infoName(const framework::SomeInfo& i) {
    if (const auto* info = i.get<Info>()) return info->text;
    return "?";
}

template <class L>
std::string shape(const Proof<L>& p) {
    using PL = Proof<L>;
    using framework::ProofKind;
    auto info = [&] { return infoName<L>(p.procInfo()); };
    switch (p.kind()) {
    case ProofKind::Open:
        if constexpr (std::is_same_v<L, Prob>) return "<" + p.leaf().name + ">";
        else return "<>";
    case ProofKind::Success: return "Success " + info();
    case ProofKind::Refuted: return "Refuted " + info();
    case ProofKind::DontKnow: return "DontKnow " + info();
    case ProofKind::MDone: return "MDone";
    case ProofKind::Single: return "Single " + info() + " (" + shape(p.subProblem()) + ")";
    case ProofKind::And: {
        std::string s = "And " + info() + " [";
        bool first = true;
        for (const auto& c : p.subProblems()) {
            s += (first ? "" : ", ") + shape(c.get());
            first = false;
        }
        return s + "]";
    }
    case ProofKind::MAnd: {
        const auto& n = *p.template as<typename PL::MAnd>();
        return "MAnd (" + shape(n.left.get()) + ") (" + shape(n.right.get()) + ")";
    }
    case ProofKind::Search: {
        std::string s = "Search [";
        bool first = true;
        for (auto a = p.template as<typename PL::Search>()->alternatives; !a.isMaybe();) {
            s += (first ? "" : ", ") + std::string(a.isNo() ? "NO " : "") + shape(a.proof());
            first = false;
            if (a.isNo()) break;
            a = framework::Solution<PL>(a.further());
        }
        return s + "]";
    }
    }
    return "";
}

}  // namespace fakes

