// Stand-in finite model finder. Reads a theory (see Theory.hpp)
//     assign(start_size,N).  assign(end_size,N).  assign(max_seconds,N).     (each optional)
//     formulas(assumptions). F1 # label(...). ... end_of_list.
//     formulas(goals).       G1 # label(...). ... end_of_list.
// and searches, for domain sizes from start_size (2 by default) upwards, an interpretation of the
// symbols over {0, ..., size-1} in which every assumption holds and every goal fails. Each size
// is grounded and handed to z3 with the time that remains as its limit; a model z3 finds is
// checked by evaluating the theory in it directly before it is reported.
//
// Sizes without a model are decided first by a propositional search of our own (Propositional.hpp);
// only a size that may have a model goes to z3, and then the whole search, so that the model is
// the one z3 finds. --z3-only leaves every size to z3 (the same output, more slowly).
//
// Usage: mace4 [-c] [--z3-only] -f FILE   (or the theory on standard input)
// Output: the model found, then the line "Exiting with N model(s)." (N is 1 or 0) as the fourth
// line from the end. Exit status 0 when a model was found, 2 when none was, 1 when the command
// line is wrong, the input cannot be read (a folder among them: "mace4: cannot read FILE: Is a
// directory", nothing on standard output) or the theory does not read (its output then says
// "Input error: ..." and counts 0 models, which the prover, reading only the count, takes as no
// model), and when the standard output cannot be written.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <z3++.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Propositional.hpp"
#include "Theory.hpp"
#include "support/FileText.hpp"
#include "support/Memory.hpp"
#include "support/StandardOutput.hpp"

namespace mace4 {
namespace {

constexpr std::int64_t defaultStart = 2;
// Without an end_size the search stops after size 3 (from a later start_size, after two sizes).
// The prover starts the finder once per candidate, hundreds of times a problem, and almost every
// candidate has no model; a search bounded only by max_seconds spent the whole limit on each.
// On 75 distinct theories the prover wrote for 80 TPDB problems (standard and conditional), an
// attempt without a model took 171 ms median up to size 3 but 1.9 s up to size 4 (several of
// them only ended at the 20-second limit), while size 4 found a model for just one theory more
// (8 have one at size 2, 1 at size 3, 1 at size 4). An explicit end_size counts as before:
// negative means no end (max_seconds, else size 10).
constexpr std::int64_t defaultEnd = 3;
constexpr std::int64_t endWithoutLimit = 10;
// Beyond this a domain cannot be grounded in memory anyway; refusing it is clearer than dying.
constexpr std::int64_t largestSize = 1'000'000;
// A size whose grounding would build more terms than this (see groundingSize) is not grounded:
// z3 takes some 45 bytes for each before its search starts, and far longer than its time limit
// on a few million of them, ignoring the limit meanwhile. The theories the prover writes (31
// captured in bench/fmf) build at most 21,500 at the sizes it searches; one 13-argument
// function at size 3 needs 27 million, whose grounding took 1.2 GB and several seconds.
constexpr std::uint64_t largestGrounding = std::uint64_t{1} << 21;

using Clock = std::chrono::steady_clock;

// ------------------------------------------------------------------ the heap

// A z3 context fills about 17 MB of fresh tables before the first formula; in 4 KB pages that
// is some 4000 page faults, half the time of a run on a small theory. The heap is therefore
// grown once by a pad whose whole 2 MB pages the kernel may back by huge pages (where it offers
// them on request), with large blocks taken from the heap instead of mappings of their own and
// nothing handed back before the end. Only where memory lies changes, not what z3 computes.
void useHugePages() {
    constexpr std::size_t pad = std::size_t{64} << 20, huge = std::size_t{2} << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);   // The largest threshold malloc accepts.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, static_cast<int>(pad));
    void* volatile first = std::malloc(std::size_t{1} << 20);   // Grows the heap by the pad now.
    std::free(first);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t from = (end - pad + huge - 1) & ~(huge - 1), to = end & ~(huge - 1);
    if (end > pad && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// ------------------------------------------------------------------ grounding one size

std::uint64_t saturatedSum(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturatedProduct(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max() : a * b;
}

std::uint64_t saturatedPower(std::int64_t size, int exponent) {
    std::uint64_t n = 1;
    for (int i = 0; i < exponent; ++i) n = saturatedProduct(n, static_cast<std::uint64_t>(size));
    return n;
}

std::uint64_t termNodes(const Term& t) {
    std::uint64_t n = 1;
    for (const Term& a : t.args) n = saturatedSum(n, termNodes(a));
    return n;
}

// The terms and connectives one instance of f builds, a quantifier's body once per element.
std::uint64_t formulaNodes(const Formula& f, std::int64_t size) {
    std::uint64_t n = 1;
    for (const Term& a : f.args) n = saturatedSum(n, termNodes(a));
    for (const Formula& g : f.sub) {
        const std::uint64_t sub = formulaNodes(g, size);
        n = saturatedSum(n, f.kind == Kind::All || f.kind == Kind::Exists ? saturatedProduct(sub, static_cast<std::uint64_t>(size)) : sub);
    }
    return n;
}

// An element of the domain costs z3 a constructor, a tester and their place in the sort, some
// 3 KB (as much as this many terms); z3 crashed on a domain of 300,000 elements.
constexpr std::uint64_t elementWeight = 64;

// What the grounding of a size builds, counted before it is built: the elements, a table cell
// for every symbol at every tuple of arguments (size^arity; the model is read and printed by
// them), and every node of every instance of every clause (size^free variables instances).
std::uint64_t groundingSize(const Theory& theory, std::int64_t size) {
    std::uint64_t n = saturatedProduct(static_cast<std::uint64_t>(size), elementWeight);
    for (const std::vector<Symbol>* symbols : {&theory.functions, &theory.predicates})
        for (const Symbol& s : *symbols) n = saturatedSum(n, saturatedPower(size, s.arity));
    for (const std::vector<Clause>* clauses : {&theory.assumptions, &theory.goals})
        for (const Clause& c : *clauses)
            n = saturatedSum(n, saturatedProduct(saturatedPower(size, c.freeCount), formulaNodes(c.formula, size)));
    return n;
}

// The time limit passed while a size was grounded.
struct GroundingTimeUp {};

// The symbols of one size as z3 declarations, and the ground instances of the formulas.
class Grounding {
public:
    // Building the instances throws GroundingTimeUp once the clock passes the deadline.
    Grounding(z3::context& ctx, std::int64_t size, const Theory& theory, std::optional<Clock::time_point> deadline)
        : ctx_(ctx), elements_(ctx), constructors_(ctx), testers_(ctx), sort_(ctx), env_(), deadline_(deadline) {
        std::vector<std::string> names;
        for (std::int64_t i = 0; i < size; ++i) names.push_back("e" + std::to_string(i));
        std::vector<const char*> cnames;
        for (const std::string& n : names) cnames.push_back(n.c_str());
        const std::string sortName = "D" + std::to_string(size);
        sort_ = ctx.enumeration_sort(sortName.c_str(), static_cast<unsigned>(size), cnames.data(), constructors_, testers_);
        for (unsigned i = 0; i < constructors_.size(); ++i) elements_.push_back(constructors_[i]());
        for (const Symbol& s : theory.functions) functions_.push_back(declaration("f_", "c_", s, sort_));
        for (const Symbol& s : theory.predicates) predicates_.push_back(declaration("p_", "b_", s, ctx.bool_sort()));
    }

    const z3::expr_vector& elements() const { return elements_; }
    const z3::func_decl& function(int i) const { return functions_[i]; }
    const z3::func_decl& predicate(int i) const { return predicates_[i]; }

    // Every instance of the clause, its free variables running through the domain with the
    // last one fastest; each instance is built once, so the work is linear in their number.
    template <class Use>
    void instances(const Clause& c, Use use) {
        const unsigned n = elements_.size();
        env_.assign(static_cast<std::size_t>(c.slotCount), elements_[0]);
        std::vector<unsigned> at(static_cast<std::size_t>(c.freeCount), 0);
        while (true) {
            for (int v = 0; v < c.freeCount; ++v) env_[v] = elements_[at[v]];
            use(formula(c.formula));
            int v = c.freeCount - 1;
            while (v >= 0 && ++at[v] == n) at[v--] = 0;
            if (v < 0) return;
        }
    }

private:
    z3::func_decl declaration(const char* prefix, const char* constantPrefix, const Symbol& s, const z3::sort& range) {
        if (s.arity == 0) return ctx_.constant((constantPrefix + s.name).c_str(), range).decl();
        z3::sort_vector domain(ctx_);
        for (int i = 0; i < s.arity; ++i) domain.push_back(sort_);
        return ctx_.function((prefix + s.name).c_str(), domain, range);
    }

    // The clock is read every 4096 applications and formulas built: often enough to stop within
    // moments of the deadline, seldom enough to cost nothing.
    void tick() {
        if (deadline_ && ++built_ % 4096 == 0 && Clock::now() >= *deadline_) throw GroundingTimeUp{};
    }

    // One call into z3 per application: the arguments are handed over as a plain array (a z3
    // vector would cost a call per argument, and grounding makes millions of applications).
    z3::expr apply(const z3::func_decl& d, const std::vector<Term>& args) {
        if (args.empty()) return d();
        tick();
        std::vector<z3::expr> values;   // Keeps the arguments alive until the application holds them.
        values.reserve(args.size());
        for (const Term& a : args) values.push_back(term(a));
        std::vector<Z3_ast> raw(values.begin(), values.end());
        Z3_ast r = Z3_mk_app(ctx_, d, static_cast<unsigned>(raw.size()), raw.data());
        ctx_.check_error();
        return z3::expr(ctx_, r);
    }

    z3::expr term(const Term& t) {
        if (t.slot >= 0) return env_[t.slot];
        return apply(functions_[t.symbol], t.args);
    }

    // The sides of a connective are built left first: the order fixes the formulas' identities
    // inside z3, and with them which of several models it finds.
    z3::expr formula(const Formula& f) {
        tick();
        switch (f.kind) {
        case Kind::True: return ctx_.bool_val(true);
        case Kind::False: return ctx_.bool_val(false);
        case Kind::Pred: return apply(predicates_[f.symbol], f.args);
        case Kind::Eq: {
            z3::expr left = term(f.args[0]);
            return left == term(f.args[1]);
        }
        case Kind::Not: return !formula(f.sub[0]);
        case Kind::All:
        case Kind::Exists: {
            z3::expr_vector parts(ctx_);
            z3::expr saved = env_[f.slot];
            for (unsigned i = 0; i < elements_.size(); ++i) {
                env_[f.slot] = elements_[i];
                parts.push_back(formula(f.sub[0]));
            }
            env_[f.slot] = saved;
            return f.kind == Kind::All ? z3::mk_and(parts) : z3::mk_or(parts);
        }
        default: break;
        }
        z3::expr left = formula(f.sub[0]);
        z3::expr right = formula(f.sub[1]);
        switch (f.kind) {
        case Kind::And: return left && right;
        case Kind::Or: return left || right;
        case Kind::Imp: return z3::implies(left, right);
        default: return left == right;
        }
    }

    z3::context& ctx_;
    z3::expr_vector elements_;
    z3::func_decl_vector constructors_, testers_;
    z3::sort sort_;
    std::vector<z3::func_decl> functions_, predicates_;
    std::vector<z3::expr> env_;
    std::optional<Clock::time_point> deadline_;
    std::uint64_t built_ = 0;
};

// ------------------------------------------------------------------ the model as tables

// Every function value and every atom, by the arguments in mixed radix (first most
// significant); the check and the printed model both read these.
struct Tables {
    std::int64_t size = 0;
    std::vector<std::vector<std::int64_t>> functions;
    std::vector<std::vector<char>> predicates;
};

std::size_t power(std::int64_t size, int arity) {
    std::size_t n = 1;
    for (int i = 0; i < arity; ++i) n *= static_cast<std::size_t>(size);
    return n;
}

// The arguments of entry k of a table of the given arity, as domain elements.
std::vector<unsigned> digitsOf(std::size_t k, std::int64_t size, int arity) {
    std::vector<unsigned> digits(static_cast<std::size_t>(arity));
    for (int i = arity - 1; i >= 0; --i) {
        digits[i] = static_cast<unsigned>(k % static_cast<std::size_t>(size));
        k /= static_cast<std::size_t>(size);
    }
    return digits;
}

z3::expr atArguments(const z3::func_decl& d, const z3::expr_vector& elements, const std::vector<unsigned>& digits) {
    z3::expr_vector args(elements.ctx());
    for (unsigned v : digits) args.push_back(elements[v]);
    return args.empty() ? d() : d(args);
}

// The table of d (arity > 0) read from the model's interpretation of d in one pass over its
// entries, when the interpretation lists values for element arguments and a value otherwise
// (what evaluating d at each tuple gives then, but each such evaluation searches the entries:
// quadratic work on large tables). False when the interpretation has another form.
template <class Value, class Read>
bool fromInterpretation(const z3::model& m, const z3::func_decl& d, int arity, std::int64_t size,
                        const std::unordered_map<unsigned, unsigned>& elementIds, Read read, std::vector<Value>& values) {
    if (arity == 0 || !m.has_interp(d)) return false;
    const z3::func_interp interpretation = m.get_func_interp(d);
    Z3_ast otherwise = Z3_func_interp_get_else(m.ctx(), interpretation);
    m.check_error();
    if (otherwise == nullptr) return false;
    const std::optional<Value> rest = read(z3::expr(m.ctx(), otherwise));
    if (!rest) return false;
    values.assign(power(size, arity), *rest);
    for (unsigned i = 0; i < interpretation.num_entries(); ++i) {
        const z3::func_entry entry = interpretation.entry(i);
        if (entry.num_args() != static_cast<unsigned>(arity)) return false;
        std::size_t k = 0;
        for (unsigned a = 0; a < entry.num_args(); ++a) {
            auto element = elementIds.find(entry.arg(a).id());
            if (element == elementIds.end()) return false;
            k = k * static_cast<std::size_t>(size) + element->second;
        }
        const std::optional<Value> v = read(entry.value());
        if (!v) return false;
        values[k] = *v;
    }
    return true;
}

Tables tablesOf(z3::model& m, Grounding& g, const Theory& theory, std::int64_t size) {
    Tables t;
    t.size = size;
    const z3::expr_vector& elements = g.elements();
    std::unordered_map<unsigned, unsigned> elementIds;
    for (unsigned i = 0; i < elements.size(); ++i) elementIds.emplace(elements[i].id(), i);
    auto elementIndex = [&](const z3::expr& value) -> std::int64_t {
        auto element = elementIds.find(value.id());
        if (element == elementIds.end()) throw z3::exception("the model gives a value outside the domain");
        return element->second;
    };
    auto readElement = [&](const z3::expr& value) -> std::optional<std::int64_t> {
        auto element = elementIds.find(value.id());
        if (element == elementIds.end()) return std::nullopt;
        return element->second;
    };
    auto readTruth = [](const z3::expr& value) -> std::optional<char> {
        if (value.is_true()) return 1;
        if (value.is_false()) return 0;
        return std::nullopt;
    };
    for (std::size_t f = 0; f < theory.functions.size(); ++f) {
        const int arity = theory.functions[f].arity;
        const z3::func_decl& d = g.function(static_cast<int>(f));
        std::vector<std::int64_t> values;
        if (!fromInterpretation(m, d, arity, size, elementIds, readElement, values)) {
            values.assign(power(size, arity), 0);
            for (std::size_t k = 0; k < values.size(); ++k)
                values[k] = elementIndex(m.eval(atArguments(d, elements, digitsOf(k, size, arity)), true));
        }
        t.functions.push_back(std::move(values));
    }
    for (std::size_t p = 0; p < theory.predicates.size(); ++p) {
        const int arity = theory.predicates[p].arity;
        const z3::func_decl& d = g.predicate(static_cast<int>(p));
        std::vector<char> truth;
        if (!fromInterpretation(m, d, arity, size, elementIds, readTruth, truth)) {
            truth.assign(power(size, arity), 0);
            for (std::size_t k = 0; k < truth.size(); ++k)
                truth[k] = m.eval(atArguments(d, elements, digitsOf(k, size, arity)), true).is_true();
        }
        t.predicates.push_back(std::move(truth));
    }
    return t;
}

// ------------------------------------------------------------------ checking a model

// The truth of the theory in the tables, computed directly (no solver).
class Evaluator {
public:
    explicit Evaluator(const Tables& t) : t_(t) {}

    // Every instance of the clause holds (all = true), or some instance fails (all = false).
    bool everyInstanceHolds(const Clause& c) {
        env_.assign(static_cast<std::size_t>(c.slotCount), 0);
        std::vector<std::int64_t> at(static_cast<std::size_t>(c.freeCount), 0);
        while (true) {
            for (int v = 0; v < c.freeCount; ++v) env_[v] = at[v];
            if (!holds(c.formula)) return false;
            int v = c.freeCount - 1;
            while (v >= 0 && ++at[v] == t_.size) at[v--] = 0;
            if (v < 0) return true;
        }
    }

private:
    std::size_t entry(const std::vector<Term>& args) {
        std::size_t k = 0;
        for (const Term& a : args) k = k * static_cast<std::size_t>(t_.size) + static_cast<std::size_t>(term(a));
        return k;
    }

    std::int64_t term(const Term& t) {
        if (t.slot >= 0) return env_[t.slot];
        return t_.functions[t.symbol][entry(t.args)];
    }

    bool holds(const Formula& f) {
        switch (f.kind) {
        case Kind::True: return true;
        case Kind::False: return false;
        case Kind::Pred: return t_.predicates[f.symbol][entry(f.args)] != 0;
        case Kind::Eq: return term(f.args[0]) == term(f.args[1]);
        case Kind::Not: return !holds(f.sub[0]);
        case Kind::And: return holds(f.sub[0]) && holds(f.sub[1]);
        case Kind::Or: return holds(f.sub[0]) || holds(f.sub[1]);
        case Kind::Imp: return !holds(f.sub[0]) || holds(f.sub[1]);
        case Kind::Iff: return holds(f.sub[0]) == holds(f.sub[1]);
        case Kind::All:
        case Kind::Exists: {
            const bool all = f.kind == Kind::All;
            const std::int64_t saved = env_[f.slot];
            bool result = all;
            for (std::int64_t e = 0; e < t_.size && result == all; ++e) {
                env_[f.slot] = e;
                result = holds(f.sub[0]);
            }
            env_[f.slot] = saved;
            return result;
        }
        }
        return false;
    }

    const Tables& t_;
    std::vector<std::int64_t> env_;
};

bool verified(const Theory& theory, const Tables& t) {
    Evaluator e(t);
    for (const Clause& c : theory.assumptions)
        if (!e.everyInstanceHolds(c)) return false;
    for (const Clause& c : theory.goals)
        if (e.everyInstanceHolds(c)) return false;
    return true;
}

// ------------------------------------------------------------------ the search

std::string arguments(const std::vector<unsigned>& digits) {
    if (digits.empty()) return "";
    std::string s = "(";
    for (std::size_t i = 0; i < digits.size(); ++i) s += (i ? "," : "") + std::to_string(digits[i]);
    return s + ")";
}

// The model, symbols by name, functions first: "  f(0,1) = 1.", "  p(0).", "  - p(1).".
void describe(const Theory& theory, const Tables& t, std::vector<std::string>& out) {
    std::vector<std::size_t> order(theory.functions.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return theory.functions[a].name < theory.functions[b].name; });
    for (std::size_t f : order) {
        const Symbol& s = theory.functions[f];
        for (std::size_t k = 0; k < t.functions[f].size(); ++k)
            out.push_back("  " + s.name + arguments(digitsOf(k, t.size, s.arity)) + " = " + std::to_string(t.functions[f][k]) + ".");
    }
    order.resize(theory.predicates.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return theory.predicates[a].name < theory.predicates[b].name; });
    for (std::size_t p : order) {
        const Symbol& s = theory.predicates[p];
        for (std::size_t k = 0; k < t.predicates[p].size(); ++k)
            out.push_back(std::string("  ") + (t.predicates[p][k] ? "" : "- ") + s.name + arguments(digitsOf(k, t.size, s.arity)) + ".");
    }
}

// The whole output of a run: the search's lines, then the count of models and the end.
std::string report(std::vector<std::string> lines, bool found) {
    for (const char* line : {"", found ? "Exiting with 1 model." : "Exiting with 0 models.", "", "Search ended.", ""})
        lines.emplace_back(line);
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// z3 keeps its time limit in most of its search but not in all: on a grounding of some 600,000
// terms at a limit of 2 seconds it answered "timeout" after 13, and an interrupt from another
// thread was not noticed sooner either. While z3 searches, this watch holds the output the run
// gives if z3 answers "timeout"; should z3 still be searching a quarter of a second after the
// limit, the watch prints that output and ends the process, with the status of no model.
class Watch {
public:
    Watch() : thread_([this] { wait(); }) {}
    ~Watch() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void arm(Clock::time_point limit, std::string output) {
        std::lock_guard<std::mutex> lock(mutex_);
        at_ = limit + std::chrono::milliseconds(250);
        output_ = std::move(output);
        armed_ = true;
        changed_.notify_all();
    }

    void disarm() {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
    }

private:
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            if (!armed_) {
                changed_.wait(lock);
            } else if (!changed_.wait_until(lock, at_, [&] { return quit_ || !armed_; })) {
                // The lock stays held: the search cannot go on to an output of its own.
                for (std::size_t done = 0; done < output_.size();) {
                    const ssize_t n = ::write(STDOUT_FILENO, output_.data() + done, output_.size() - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) break;
                    done += static_cast<std::size_t>(n);
                }
                std::_Exit(2);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false, quit_ = false;
    Clock::time_point at_;
    std::string output_;
    std::thread thread_;
};

std::optional<std::int64_t> setting(const Theory& theory, const char* name) {
    auto it = theory.settings.find(name);
    if (it == theory.settings.end()) return std::nullopt;
    return it->second;
}

// A new z3 context, or std::bad_alloc where z3 could not make one: z3 answers a lack of memory
// there with a null handle (and a warning of its own, turned off first), which the context's
// class would use as it stands, and in setting a parameter with an exception of its own.
Z3_context newContext() {
    try {
        Z3_global_param_set("warning", "false");
    } catch (...) {
        throw std::bad_alloc();
    }
    Z3_config config = Z3_mk_config();
    if (config == nullptr) throw std::bad_alloc();
    Z3_context made = Z3_mk_context_rc(config);
    Z3_del_config(config);
    if (made == nullptr) throw std::bad_alloc();
    return made;
}

bool search(const Theory& theory, bool onlyZ3, std::vector<std::string>& out) {
    const Clock::time_point started = Clock::now();
    std::optional<std::int64_t> limit = setting(theory, "max_seconds");
    if (limit && *limit < 0) limit.reset();
    const std::int64_t start = std::max<std::int64_t>(setting(theory, "start_size").value_or(defaultStart), 1);
    std::optional<std::int64_t> end = setting(theory, "end_size");
    if (!end) end = std::max(defaultEnd, start + 1);
    else if (*end < 0) end = limit ? std::nullopt : std::optional<std::int64_t>(endWithoutLimit);

    if (!onlyZ3) {
        // Sizes without a model are decided without z3 as long as that search decides them; the
        // lines are the ones z3's search prints then. Any other outcome leaves the search to z3
        // from the start, so that the model printed is z3's as before.
        // At most two seconds, and a quarter of the time limit, are spent before z3 starts.
        Budget budget;
        budget.deadline = started + std::chrono::milliseconds(250 * std::min<std::int64_t>(8, limit.value_or(8)));
        std::vector<std::string> lines;
        for (std::int64_t size = start;; ++size) {
            if (end && size > *end) {
                lines.push_back("No model up to size " + std::to_string(*end) + ".");
                out.insert(out.end(), lines.begin(), lines.end());
                return false;
            }
            if (limit && static_cast<double>(*limit) - std::chrono::duration<double>(Clock::now() - started).count() <= 0) {
                lines.push_back("Time limit reached before size " + std::to_string(size) + ".");
                out.insert(out.end(), lines.begin(), lines.end());
                return false;
            }
            if (size > largestSize || decide(theory, size, budget) != Decision::NoModel) break;
            lines.push_back("Size " + std::to_string(size) + ": no model.");
        }
    }

    std::optional<Clock::time_point> deadline;
    if (limit && *limit < 1'000'000'000) deadline = started + std::chrono::seconds(*limit);
    // The context is made through the C interface, and the class only lends it; it is deleted
    // after every object made in it.
    struct OwnedContext {
        Z3_context made;
        ~OwnedContext() { Z3_del_context(made); }
    } owned{newContext()};
    z3::scoped_context lent(owned.made);
    z3::context& ctx = lent();
    std::optional<Watch> watch;
    if (deadline) watch.emplace();
    for (std::int64_t size = start; !end || size <= *end; ++size) {
        std::optional<double> remaining;
        if (limit) remaining = static_cast<double>(*limit) - std::chrono::duration<double>(Clock::now() - started).count();
        if (remaining && *remaining <= 0) {
            out.push_back("Time limit reached before size " + std::to_string(size) + ".");
            return false;
        }
        if (size > largestSize) throw TheoryError("domain size " + std::to_string(size) + " is too large");
        // Larger sizes ground larger still: the search ends at the first one too large.
        if (const std::uint64_t terms = groundingSize(theory, size); terms > largestGrounding) {
            out.push_back("Size " + std::to_string(size) + ": too large to ground (" +
                          (terms == std::numeric_limits<std::uint64_t>::max() ? std::string("over 2^64")
                                                                              : std::to_string(terms)) +
                          " terms, at most " + std::to_string(largestGrounding) + ").");
            return false;
        }
        Grounding g(ctx, size, theory, deadline);
        z3::solver solver(ctx);
        try {
            for (const Clause& c : theory.assumptions) g.instances(c, [&](const z3::expr& e) { solver.add(e); });
            for (const Clause& c : theory.goals) {
                // A goal fails when some instance of it is false.
                z3::expr_vector failing(ctx);
                g.instances(c, [&](const z3::expr& e) { failing.push_back(!e); });
                solver.add(z3::mk_or(failing));
            }
        } catch (const GroundingTimeUp&) {
            out.push_back("Time limit reached while grounding size " + std::to_string(size) + ".");
            return false;
        }
        // z3 gets the time the grounding left.
        if (limit) {
            remaining = static_cast<double>(*limit) - std::chrono::duration<double>(Clock::now() - started).count();
            if (*remaining <= 0) {
                out.push_back("Time limit reached while grounding size " + std::to_string(size) + ".");
                return false;
            }
            const double ms = std::min(*remaining * 1000, static_cast<double>(std::numeric_limits<unsigned>::max()));
            solver.set("timeout", std::max(1u, static_cast<unsigned>(ms)));
        }
        if (watch) {
            std::vector<std::string> lines = out;
            lines.push_back("Size " + std::to_string(size) + ": no decision (timeout).");
            watch->arm(*deadline, report(std::move(lines), false));
        }
        const z3::check_result answer = solver.check();
        if (watch) watch->disarm();
        if (answer == z3::sat) {
            z3::model m = solver.get_model();
            const Tables t = tablesOf(m, g, theory, size);
            if (!verified(theory, t)) {
                out.push_back("Size " + std::to_string(size) + ": the model found does not satisfy the theory; none is reported.");
                return false;
            }
            out.push_back("Model of size " + std::to_string(size) + ":");
            out.push_back("interpretation of size " + std::to_string(size));
            describe(theory, t, out);
            out.push_back("end of interpretation");
            return true;
        }
        if (answer == z3::unknown) {
            out.push_back("Size " + std::to_string(size) + ": no decision (" + solver.reason_unknown() + ").");
            return false;
        }
        out.push_back("Size " + std::to_string(size) + ": no model.");
    }
    out.push_back("No model up to size " + std::to_string(*end) + ".");
    return false;
}

int run(int argc, char** argv) {
    std::optional<std::string> path;
    bool onlyZ3 = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-f" && i + 1 < argc) path = argv[++i];
        else if (a == "--z3-only") onlyZ3 = true;
        else if (a != "-c") {
            std::cerr << "mace4: unknown argument " << a << "\n";
            return 1;
        }
    }
    // An input that does not read (a folder, from its name or as standard input) is no theory:
    // read as an empty one it would get a model.
    const support::FileText input = path ? support::readFileText(*path) : support::readStandardInput();
    if (input.error != 0) {
        std::cerr << "mace4: cannot read " << (path ? *path : "the standard input") << ": " << std::strerror(input.error)
                  << "\n";
        return 1;
    }
    const std::string& text = input.text;

    std::vector<std::string> out = {"Stand-in finite model finder."};
    bool found = false, wrong = false;
    try {
        found = search(readTheory(text), onlyZ3, out);
    } catch (const TheoryError& e) {
        out.push_back(std::string("Input error: ") + e.what());
        std::cerr << "mace4: input error: " << e.what() << "\n";
        wrong = true;
    }
    const std::string all = report(std::move(out), found);
    std::fwrite(all.data(), 1, all.size(), stdout);
    return wrong ? 1 : found ? 0 : 2;
}

}  // namespace
}  // namespace mace4

// Memory that runs out in the static initialisation, before main's handler is set, ends the run
// with the same line and exit code as later on. That of the libraries counts too: z3's allocates
// while it is set up, before any initialiser of this program's own runs, and under a cap its
// exception found no room and ended the run by SIGABRT. The handler is set from the program's
// pre-initialisation, which runs before the libraries are initialised.
static void endOutOfMemoryBeforeLibraries(int, char**, char**) {
    support::endOutOfMemoryUntilMain("mace4: out of memory\n", 1);
}
[[gnu::section(".preinit_array"), gnu::used]] static void (*const endOutOfMemoryFirst)(int, char**, char**) =
    endOutOfMemoryBeforeLibraries;

int main(int argc, char** argv) {
    support::guardStandardDescriptors();
    mace4::useHugePages();
    int code = 1;
    try {
        support::outOfMemoryCaughtInMain();
        code = mace4::run(argc, argv);
    } catch (const z3::exception& e) {
        std::cerr << "mace4: z3 failed: " << e.msg() << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << "mace4: out of memory\n";
    }
    return support::finishOutput("mace4", code, 1);
}
