#pragma once
// Structured parsers on top of Parse.hpp: expressions from a table of operators with precedence
// and associativity, and permutations of (possibly optional) items in any order.

#include "support/Parse.hpp"

namespace support::parse {

// ---------------------------------------------------------------------------------------------
// Expressions
// ---------------------------------------------------------------------------------------------

enum class Assoc { None, Left, Right };

template <class T, class U = NoState>
struct Operator {                                    // One operator of a precedence level.
    enum class Fixity { Infix, Prefix, Postfix };
    Fixity fixity = Fixity::Infix;
    Assoc assoc = Assoc::None;
    Parser<std::function<T(T, T)>, U> binary;        // Infix: reads the operator, yields the joiner.
    Parser<std::function<T(T)>, U> unary;            // Prefix, postfix: the same for one operand.

    Operator() = default;
    template <class V = U>                           // Stateless operators fit any table.
        requires(!std::is_same_v<V, NoState>)
    Operator(const Operator<T, NoState>& o) : fixity(o.fixity), assoc(o.assoc), binary(o.binary), unary(o.unary) {}
};

// Operators; token is read and f builds the node (f(left, right), or f(tokenValue, left, right)):
template <class T, class X, class U, class F> Operator<T, U> infix  (const Parser<X, U>& token, F f, Assoc assoc);
template <class T, class X, class U, class F> Operator<T, U> prefix (const Parser<X, U>& token, F f);
template <class T, class X, class U, class F> Operator<T, U> postfix(const Parser<X, U>& token, F f);

template <class T, class U = NoState>
using OperatorTable = std::vector<std::vector<Operator<T, U>>>;  // Levels, the most tightly binding first.

// The expression parser of a table over term. Per level: at most one prefix and one postfix
// operator around each operand; infix operators nest as their associativity says; mixing
// associativities within a level, or chaining non-associative operators, fails with
// "ambiguous use of a ... associative operator". After an operand, "operator" is expected.
template <class T, class U>
Parser<T, U> buildExpressionParser(const OperatorTable<T, U>& table, const Parser<T, U>& term);

// ---------------------------------------------------------------------------------------------
// Permutations
// ---------------------------------------------------------------------------------------------

template <class T, class U = NoState>
struct PermItem {                                    // One item of a permutation.
    Parser<T, U> parser;
    std::optional<T> fallback;                       // Present: the item may be left out.
};
template <class T, class U> PermItem<T, U> required    (const Parser<T, U>& p);              // Must occur.
template <class T, class U> PermItem<T, U> optionalItem(const Parser<T, U>& p, T fallback);  // May be left out.

// Every item once, in any order (an optional one at most once); f(values in the listed order).
// At each point the items still open are tried last-listed first; the result is complete when
// every open item is optional.
template <class F, class... Ts, class... Us>
auto permute(F f, const PermItem<Ts, Us>&... items);

// ---------------------------------------------------------------------------------------------
// Definitions
// ---------------------------------------------------------------------------------------------

template <class T, class X, class U, class F>
Operator<T, U> infix(const Parser<X, U>& token, F f, Assoc assoc) {
    Operator<T, U> o;
    o.fixity = Operator<T, U>::Fixity::Infix;
    o.assoc = assoc;
    o.binary = token.map([f](X x) -> std::function<T(T, T)> {
        if constexpr (std::is_invocable_v<F&, X, T, T>)
            return [f, x](T a, T b) { return f(x, std::move(a), std::move(b)); };
        else
            return [f](T a, T b) { return f(std::move(a), std::move(b)); };
    });
    return o;
}

template <class T, class X, class U, class F>
Operator<T, U> prefix(const Parser<X, U>& token, F f) {
    Operator<T, U> o;
    o.fixity = Operator<T, U>::Fixity::Prefix;
    o.unary = token.map([f](X x) -> std::function<T(T)> {
        if constexpr (std::is_invocable_v<F&, X, T>)
            return [f, x](T a) { return f(x, std::move(a)); };
        else
            return [f](T a) { return f(std::move(a)); };
    });
    return o;
}

template <class T, class X, class U, class F>
Operator<T, U> postfix(const Parser<X, U>& token, F f) {
    Operator<T, U> o = prefix<T>(token, std::move(f));
    o.fixity = Operator<T, U>::Fixity::Postfix;
    return o;
}

namespace detail {

template <class T, class U>
class ExpressionLevel {
public:
    using Binary = std::function<T(T, T)>;
    using Unary = std::function<T(T)>;

    ExpressionLevel(const std::vector<Operator<T, U>>& ops, const Parser<T, U>& term) {
        std::vector<Parser<Binary, U>> right, left, none;
        std::vector<Parser<Unary, U>> pre, post;
        for (const auto& o : ops) {
            using Fixity = typename Operator<T, U>::Fixity;
            if (o.fixity == Fixity::Prefix) pre.push_back(o.unary);
            else if (o.fixity == Fixity::Postfix) post.push_back(o.unary);
            else if (o.assoc == Assoc::Right) right.push_back(o.binary);
            else if (o.assoc == Assoc::Left) left.push_back(o.binary);
            else none.push_back(o.binary);
        }
        Unary same = [](T x) { return x; };
        termP_ = combine([](Unary f, T x, Unary g) { return g(f(std::move(x))); },
                         option(same, choice(pre).label("")), term, option(same, choice(post).label("")));
        auto ambiguity = [](const std::vector<Parser<Binary, U>>& list, const char* kind) {
            std::optional<Parser<Unit, U>> check;
            if (!list.empty())
                check = attempt(choice(list) >>
                                fail(std::string("ambiguous use of a ") + kind + " associative operator"));
            return check;
        };
        if (!right.empty()) right_ = choice(right);
        if (!left.empty()) left_ = choice(left);
        if (!none.empty()) none_ = choice(none);
        ambRight_ = ambiguity(right, "right");
        ambLeft_ = ambiguity(left, "left");
        ambNone_ = ambiguity(none, "non");
        operatorLabel_ = intern("operator");
    }

    Reply<T> run(StateBase& s) const {
        Reply<T> x = termP_.runBase(s);
        if (!x.ok()) return x;
        Progress acc{x.consumed, x.error};
        // (rightChain | leftChain | nonChain | the operand alone) <?> "operator"
        Saved<U> saved(s);
        Reply<T> c;
        bool decided = false, tried = false;
        Error errs;
        auto alternative = [&](auto&& attemptIt) {
            if (decided) return;
            if (tried) saved.restore(s);
            Reply<T> r = attemptIt();
            if (r.consumed) {
                c = std::move(r);
                decided = true;
                return;
            }
            if (tried) r.error = mergeErrors(s.errors, errs, r.error);
            errs = r.error;
            tried = true;
            if (r.ok()) {
                c = std::move(r);
                decided = true;
            }
        };
        if (right_) alternative([&] { return chain(s, *x.value, *right_, false, ambLeft_, ambNone_); });
        if (left_) alternative([&] { return chain(s, *x.value, *left_, true, ambRight_, ambNone_); });
        if (none_) alternative([&] { return nonAssociative(s, *x.value); });
        if (!decided) {
            if (tried) saved.restore(s);
            Error e = tried ? mergeErrors(s.errors, errs, unknownAt(s.pos)) : unknownAt(s.pos);
            c = succeed<T>(std::move(*x.value), false, e);
        }
        if (!c.consumed && !(c.ok() && c.error.unknown()))
            c.error.items = s.errors.relabel(c.error.items, s.errors.expect(operatorLabel_));
        if (!acc.add(s.errors, c)) return failure<T>(acc.consumed, acc.error);
        c.consumed = acc.consumed;
        c.error = acc.error;
        return c;
    }

private:
    // The items of the ambiguity checks tried where an operator of the level was expected.
    Error ambiguityErrors(StateBase& s, const Saved<U>& saved, Error e, const std::optional<Parser<Unit, U>>& a,
                          const std::optional<Parser<Unit, U>>& b) const {
        for (const auto* check : {&a, &b}) {
            if (!*check) continue;
            saved.restore(s);
            Reply<Unit> r = (**check).runBase(s);
            e = mergeErrors(s.errors, e, r.error);
        }
        saved.restore(s);
        return e;
    }

    // x, then operator and operand rounds; nested to the left or to the right. x is taken (moved
    // from) only once an operator and its operand have been read: until then the next alternative
    // still needs it, and copying it for each would make deep nesting quadratic.
    Reply<T> chain(StateBase& s, T& x, const Parser<Binary, U>& op, bool leftNested,
                   const std::optional<Parser<Unit, U>>& amb1, const std::optional<Parser<Unit, U>>& amb2) const {
        std::vector<T> operands;
        std::vector<Binary> joiners;
        Progress acc;
        bool first = true;
        ErrorStore::Mark mark = s.errors.mark();
        for (;;) {
            Saved<U> saved(s);
            Reply<Binary> f = op.runBase(s);
            bool consumed = f.consumed;
            Error err = f.error;
            if (f.ok()) {
                Reply<T> y = termP_.runBase(s);
                consumed = f.consumed || y.consumed;
                err = y.consumed ? y.error : joinAfter(s.errors, f.error, y.error);
                if (y.ok()) {
                    if (!consumed) emptyLoop("buildExpressionParser");
                    if (first) operands.push_back(std::move(x));
                    if (leftNested) {
                        operands.back() = (*f.value)(std::move(operands.back()), std::move(*y.value));
                    } else {
                        joiners.push_back(std::move(*f.value));
                        operands.push_back(std::move(*y.value));
                    }
                    if (first) acc = Progress{consumed, err};
                    else acc.error = err, acc.consumed = true;
                    first = false;
                    acc.error.items = s.errors.retain(mark, acc.error.items);
                    continue;
                }
            }
            if (consumed) return failure<T>(true, err);
            Error e = ambiguityErrors(s, saved, err, amb1, amb2);
            if (first) return failure<T>(false, e);
            acc.addEmpty(s.errors, mergeErrors(s.errors, e, unknownAt(s.pos)));
            T result = std::move(operands.back());
            for (std::size_t i = joiners.size(); i-- > 0;)
                result = joiners[i](std::move(operands[i]), std::move(result));
            return succeed<T>(std::move(result), acc.consumed, acc.error);
        }
    }

    Reply<T> nonAssociative(StateBase& s, T& x) const {  // Takes x only on success, as chain does.
        Reply<Binary> f = none_->runBase(s);
        if (!f.ok()) return failure<T>(f.consumed, f.error);
        Progress acc{f.consumed, f.error};
        Reply<T> y = termP_.runBase(s);
        if (!acc.add(s.errors, y)) return failure<T>(acc.consumed, acc.error);
        Saved<U> saved(s);
        Error e = ambiguityErrors(s, saved, unknownAt(s.pos), ambRight_, ambLeft_);
        if (ambNone_) {
            Reply<Unit> r = ambNone_->runBase(s);
            e = mergeErrors(s.errors, e, r.error);
            saved.restore(s);
        }
        acc.addEmpty(s.errors, mergeErrors(s.errors, e, unknownAt(s.pos)));
        return succeed<T>((*f.value)(std::move(x), std::move(*y.value)), acc.consumed, acc.error);
    }

    Parser<T, U> termP_;
    std::optional<Parser<Binary, U>> right_, left_, none_;
    std::optional<Parser<Unit, U>> ambRight_, ambLeft_, ambNone_;
    std::string_view operatorLabel_;
};

}  // namespace detail

template <class T, class U>
Parser<T, U> buildExpressionParser(const OperatorTable<T, U>& table, const Parser<T, U>& term) {
    Parser<T, U> p = term;
    for (const auto& ops : table) {
        auto level = std::make_shared<const detail::ExpressionLevel<T, U>>(ops, p);
        p = Parser<T, U>([level](StateBase& s) { return level->run(s); });
    }
    return p;
}

template <class T, class U>
PermItem<T, U> required(const Parser<T, U>& p) {
    return PermItem<T, U>{p, std::nullopt};
}

template <class T, class U>
PermItem<T, U> optionalItem(const Parser<T, U>& p, T fallback) {
    return PermItem<T, U>{p, std::optional<T>(std::move(fallback))};
}

namespace detail {

template <class U, class... Ts>
class Permutation {
public:
    using Values = std::tuple<std::optional<Ts>...>;
    static constexpr std::size_t size = sizeof...(Ts);
    static_assert(size <= 64, "a permutation of more than 64 items");

    explicit Permutation(std::tuple<PermItem<Ts, U>...> items) : items_(std::move(items)) {}

    // The items whose bits are set in open, in any order: a choice among them, last first,
    // each followed by the permutation of the rest; complete when all open ones are optional.
    Reply<Values> run(StateBase& s, std::uint64_t open) const {
        Saved<U> saved(s);
        Error err = unknownAt(s.pos);
        bool tried = false;
        for (std::size_t i = size; i-- > 0;) {
            if (!(open >> i & 1)) continue;
            if (tried) saved.restore(s);
            Reply<Values> r = branch(s, open, i);
            if (r.consumed) return r;
            err = tried ? mergeErrors(s.errors, err, r.error) : r.error;
            tried = true;
            if (r.ok()) {
                r.error = err;
                return r;
            }
        }
        if (tried) saved.restore(s);
        Error e = tried ? mergeErrors(s.errors, err, unknownAt(s.pos)) : unknownAt(s.pos);
        if (!allOptional(open)) return failure<Values>(false, e);
        return succeed<Values>(fallbacks(open), false, e);
    }

    const std::tuple<PermItem<Ts, U>...>& items() const { return items_; }

private:
    Reply<Values> branch(StateBase& s, std::uint64_t open, std::size_t index) const {
        Reply<Values> out;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((I == index ? (void)(out = branchAt<I>(s, open)) : void()), ...);
        }(std::index_sequence_for<Ts...>{});
        return out;
    }

    template <std::size_t I>
    Reply<Values> branchAt(StateBase& s, std::uint64_t open) const {
        auto r = std::get<I>(items_).parser.runBase(s);
        if (!r.ok()) return failure<Values>(r.consumed, r.error);
        Progress acc{r.consumed, r.error};
        Reply<Values> rest = run(s, open & ~(std::uint64_t{1} << I));
        if (!acc.add(s.errors, rest)) return failure<Values>(acc.consumed, acc.error);
        std::get<I>(*rest.value) = std::move(r.value);
        rest.consumed = acc.consumed;
        rest.error = acc.error;
        return rest;
    }

    bool allOptional(std::uint64_t open) const {
        bool all = true;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((all = all && (!(open >> I & 1) || std::get<I>(items_).fallback.has_value())), ...);
        }(std::index_sequence_for<Ts...>{});
        return all;
    }

    Values fallbacks(std::uint64_t open) const {
        Values v;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((open >> I & 1 ? (void)(std::get<I>(v) = std::get<I>(items_).fallback) : void()), ...);
        }(std::index_sequence_for<Ts...>{});
        return v;
    }

    std::tuple<PermItem<Ts, U>...> items_;
};

}  // namespace detail

template <class F, class... Ts, class... Us>
auto permute(F f, const PermItem<Ts, Us>&... items) {
    using U = JointState<Us...>;
    using R = std::invoke_result_t<F&, Ts...>;
    auto perm = std::make_shared<const detail::Permutation<U, Ts...>>(
        std::tuple<PermItem<Ts, U>...>(PermItem<Ts, U>{items.parser, items.fallback}...));
    std::uint64_t all = sizeof...(Ts) == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << sizeof...(Ts)) - 1;
    return Parser<R, U>([perm, all, f = std::move(f)](StateBase& s) -> Reply<R> {
        auto r = perm->run(s, all);
        if (!r.ok()) return detail::failure<R>(r.consumed, r.error);
        return std::apply(
            [&](auto&... v) { return detail::succeed<R>(std::invoke(f, std::move(*v)...), r.consumed, r.error); },
            *r.value);
    });
}

}  // namespace support::parse
