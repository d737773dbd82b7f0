// The SMT-LIB prefix form of terms and the SMT-LIB 2 file writer of the term store.

#include <cctype>
#include <fstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "sindral/Terms/TermsDB.hpp"

namespace sindral {

namespace {

// The view ends before the literal's terminating zero, so a zero byte is not punctuation and names
// that hold one fail isSimpleSymbol.
bool isSymbolPunctuation(char c) {
    return std::string_view("~!$%&*+-./<=>?^_@").find(c) != std::string_view::npos;
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 gives where
// char is signed.
bool isSymbolChar(char c) { return std::isalnum((unsigned char)c) || isSymbolPunctuation(c); }

}  // namespace

using logic::isIntegerLogic;
using logic::isRealLogic;
using logic::isMixedLogic;

bool TermsDB::isSimpleSymbol(std::string_view name) {
    if (name.empty() || std::isdigit((unsigned char)name[0])) return false;
    for (char c : name) if (!isSymbolChar(c)) return false;
    return true;
}

// A shorter text means a trailing zero byte was stripped, so the symbol hidden as 12 plus zero
// prints as |12|, while the numeral 12 goes on to the last test and prints bare.
std::string TermsDB::string2SMTLIB2(std::string_view name) {
    std::string_view text = writtenSymbol(name);
    if (text.size() < name.size()) {                                    // A script's symbol, never a number.
        if (isSimpleSymbol(text)) return std::string(text);
        return "|" + std::string(text) + "|";
    }
    if (isNumeral(name) || isRational(name) || isSimpleSymbol(name)) return std::string(name);
    return "|" + std::string(name) + "|";
}

bool TermsDB::isSMTLIBIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit((unsigned char)name[0])) return false;
    for (std::size_t i = 1; i < name.size(); ++i) if (!isSymbolChar(name[i])) return false;
    return true;
}

std::string TermsDB::term2string(Term t) const {
    static const std::vector<std::string> none;
    return term2string(t, none);
}

std::string TermsDB::term2string(Term t, const std::vector<std::string>& names) const {
    return term2string(t, names, nullptr);
}

// printNames_ turns store names into SMT-LIB 2 ones, such as implies into =>, and an entry of
// written replaces the name and arguments of the application with that id.
std::string TermsDB::term2SMTLIB2string(Term t, const WrittenForms& written) const {
    return term2string(t, printNames_, &written);
}

namespace {

// An empty or absent entry in names means no replacement. A replacement is returned as it is,
// without quoting, so whoever fills the table must supply text that is already a legal symbol.
std::string printedSymbol(const TermsDB& db, int code, const std::vector<std::string>& names) {
    if (std::size_t(code) < names.size() && !names[code].empty()) return names[code];
    if (code == sym::IntDiv) return std::string("div");                 // Its own name is internal.
    if (code == sym::IntModByZero) return std::string("mod");
    return TermsDB::string2SMTLIB2(db.codeToName(code));
}

}  // namespace

// Needs a canonical q, with a positive denominator. The sign goes on the numerator: -3/4 first
// gives 3, then ( - 3 ), then ( / ( - 3 ) 4 ).
std::string TermsDB::number2SMTLIB2string(const mpq_class& q) const {
    // As term2string lays out a numeral and the applications of - and / to it.
    std::string text = string2SMTLIB2(mpz_class(abs(q.get_num())).get_str(10));
    if (sgn(q) < 0) text = "( " + printedSymbol(*this, sym::UMinus, printNames_) + " " + text + " )";
    if (q.get_den() != 1)
        text = "( " + printedSymbol(*this, sym::Div, printNames_) + " " + text + " " +
               string2SMTLIB2(q.get_den().get_str(10)) + " )";
    return text;
}

std::string TermsDB::term2string(Term t, const std::vector<std::string>& names, const WrittenForms* written) const {
    std::string out;
    printTerm(t, names, written, std::string::npos, out);
    return out;
}

std::optional<std::string> TermsDB::term2SMTLIB2stringUpTo(Term t, const WrittenForms& written,
                                                           std::size_t limit) const {
    std::string out;
    if (!printTerm(t, printNames_, &written, limit, out)) return std::nullopt;
    return out;
}

std::string TermsDB::term2SMTLIB2stringWithLets(Term t) const { return term2stringWithLets(t, printNames_); }

// Prints t with one nested let per shared part. For and(f(x), g(f(x))), f(x) has two references
// and the result is ( let ( ( ?v1 ( f x ) ) ) ( and ?v1 ( g ?v1 ) ) ). Leaves are not bound, since
// a name saves nothing there.
std::string TermsDB::term2stringWithLets(Term t, const std::vector<std::string>& names) const {
    // The distinct parts, each after its arguments, and the references to each from distinct
    // parts; the body of a forall is its only argument here (its variables print in its head).
    struct Frame { Term t; int next; };
    std::unordered_map<std::uint32_t, int> references{{t.id(), 0}};
    std::unordered_set<int> boundCodes;
    std::vector<Term> order;
    std::vector<Frame> stack{{t, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        TermNode* n = f.t.node();
        // The variables are noted by code and skipped, so a mention in the head is no reference;
        // the walk goes straight to the last child, the body.
        if (n->code == sym::ForAll && f.next == 0) {
            for (int i = 0; i + 1 < n->arity; ++i) boundCodes.insert(n->children[i].node()->code);
            f.next = n->arity - 1;
        }
        if (f.next < n->arity) {
            Term c = n->children[f.next++];
            auto [it, fresh] = references.try_emplace(c.id(), 0);
            ++it->second;
            if (fresh) stack.push_back({c, 0});
            continue;
        }
        order.push_back(f.t);
        stack.pop_back();
    }
    // A part that holds a variable of a forall stays in place: a let outside would not see it.
    std::unordered_set<std::uint32_t> holdsBound;
    std::vector<Term> shared;
    std::unordered_set<std::string> printed;
    for (Term u : order) {
        TermNode* n = u.node();
        printed.insert(printedSymbol(*this, n->code, names));
        // Codes decide, not scopes: a free leaf that shares its code with some bound variable also
        // counts as bound, which costs sharing but not meaning. A forall marks itself, so nothing
        // that contains one is pulled out. Arguments come earlier in order, so holdsBound is
        // already settled for them.
        bool bound = n->arity == 0 ? boundCodes.count(n->code) > 0 : n->code == sym::ForAll;
        for (int i = 0; i < n->arity && !bound; ++i) bound = holdsBound.count(n->children[i].id()) > 0;
        if (bound) holdsBound.insert(u.id());
        else if (n->arity > 0 && references[u.id()] > 1) shared.push_back(u);
    }
    for (int code : boundCodes) printed.insert(printedSymbol(*this, code, names));
    std::string prefix = "?v";
    // The prefix grows until no printed symbol starts with it: if ?v1 is in use, ?v becomes ?vv.
    // The set is finite, so this ends.
    for (bool clash = true; clash;) {
        clash = false;
        for (const std::string& name : printed)
            if (name.compare(0, prefix.size(), prefix) == 0) { clash = true; break; }
        if (clash) prefix += "v";
    }
    std::unordered_map<std::uint32_t, std::string> bindings;
    std::string out;
    // shared is in post-order, so the text of a binding can use the names of the parts inside it,
    // bound by the lets further out.
    for (Term u : shared) {
        std::string name = prefix + std::to_string(bindings.size() + 1);
        out += "( let ( ( " + name + " ";
        printTerm(u, names, nullptr, std::string::npos, out, &bindings);
        out += " ) ) ";
        bindings.emplace(u.id(), std::move(name));
    }
    printTerm(t, names, nullptr, std::string::npos, out, &bindings);
    for (std::size_t i = 0; i < shared.size(); ++i) out += " )";
    return out;
}

// Appends t to out. A node is visited once before each argument and once after the last, with next
// telling which visit it is. On false, out holds a cut-off text that the caller must drop.
bool TermsDB::printTerm(Term t, const std::vector<std::string>& names, const WrittenForms* written,
                        std::size_t limit, std::string& out,
                        const std::unordered_map<std::uint32_t, std::string>* bindings) const {
    auto symbolText = [&](int code) { return printedSymbol(*this, code, names); };
    // Iterative: terms may be nested arbitrarily deep.
    struct Frame { Term t; int next; };
    std::vector<Frame> stack{{t, 0}};
    while (!stack.empty()) {
        // Tested at each step, since a small DAG can expand exponentially; the overshoot is at
        // most what one step appends.
        if (out.size() > limit) return false;
        Frame& f = stack.back();
        TermNode* n = f.t.node();
        // The outermost term is spelled out even if it has a binding, and the test is made on the
        // first visit only, before anything of the node is written.
        if (bindings && stack.size() > 1 && f.next == 0) {
            auto b = bindings->find(f.t.id());
            if (b != bindings->end()) {
                out += b->second;
                stack.pop_back();
                continue;
            }
        }
        if (written && n->arity > 0) {
            auto w = written->find(f.t.id());
            if (w != written->end()) {
                const WrittenApplication& a = w->second;
                out += f.next == 0 ? "( " + a.name + " " : " ";
                if (std::size_t(f.next) < a.args.size()) {
                    Term c = a.args[std::size_t(f.next++)];
                    stack.push_back({c, 0});
                    continue;
                }
                out += ")";
                stack.pop_back();
                continue;
            }
        }
        if (n->arity == 0) {
            out += symbolText(n->code);
            stack.pop_back();
            continue;
        }
        // Here next is just a flag: 0 writes the head and pushes the body, 1 closes. A variable x
        // of sort Int gives ( forall ( (x Int) ) body ), with the last child as body.
        if (n->code == sym::ForAll) {
            if (f.next == 0) {
                out += "( forall (";
                for (int i = 0; i + 1 < n->arity; ++i) {
                    Term v = n->children[i];
                    out += " (";
                    out += symbolText(v.node()->code);
                    out += " ";
                    out += sortName(sortOfTerm(v));
                    out += ")";
                }
                out += " ) ";
                f.next = 1;
                stack.push_back({n->children[n->arity - 1], 0});
            } else {
                out += " )";
                stack.pop_back();
            }
            continue;
        }
        if (f.next == 0) {
            out += "( ";
            out += symbolText(n->code);
            out += " ";
        } else {
            out += " ";
        }
        if (f.next < n->arity) {
            // c is copied out first because push_back may move the frames that f refers to.
            Term c = n->children[f.next++];
            stack.push_back({c, 0});
            continue;
        }
        out += ")";
        stack.pop_back();
    }
    return out.size() <= limit;
}

// Codes come out in the order of first meeting, left to right, because children are pushed last
// first. ForAll is not predefined, so it lands in codes and callers must skip it.
void TermsDB::collectFunsPreds(Term t, std::vector<int>& codes, std::vector<bool>& seen) const {
    // A part shared through lets is looked into once: it holds the same symbols on every path.
    std::vector<Term> stack{t};
    std::unordered_set<std::uint32_t> entered;
    while (!stack.empty()) {
        Term u = stack.back();
        stack.pop_back();
        if (u.node()->arity > 0 && !entered.insert(u.id()).second) continue;
        int code = u.node()->code;
        if (!isFunctionSymbolPredefined(code)) {
            if (std::size_t(code) >= seen.size()) seen.resize(std::size_t(code) + 1, false);
            if (!seen[code]) {
                seen[code] = true;
                codes.push_back(code);
            }
        }
        for (int i = u.node()->arity - 1; i >= 0; --i) stack.push_back(u.node()->children[i]);
    }
}

void TermsDB::translateSortsToSMTLIB(std::vector<std::string>& names, const std::vector<int>& sorts) {
    // These positions are the sort codes that the TermsDB constructor hands out, 1 for Bool to 4
    // for U.
    names = {"", "Bool", "Int", "Real", "U"};
    for (int s : sorts) {
        if (std::size_t(s) >= names.size()) names.resize(std::size_t(s) + 1);
        // A name that is no identifier gets a fresh one, which also enters the store's sorts.
        names[s] = isSMTLIBIdentifier(sortName(s)) ? sortName(s) : getFreshSortSymbol();
    }
}

void TermsDB::translateFunctionsToSMTLIB(std::vector<std::string>& names, const std::vector<int>& codes) {
    for (int c : codes) {
        if (std::size_t(c) >= names.size()) names.resize(std::size_t(c) + 1);
        names[c] = isSMTLIBIdentifier(codeToName(c)) ? codeToName(c) : getFreshFunctionSymbol("new");
    }
}

void TermsDB::writeExtraSortsFunsPreds(Term t, std::ostream& out, std::vector<std::string>& names) {
    std::vector<int> codes;
    std::vector<bool> seen;
    collectFunsPreds(t, codes, seen);
    bool intsBuiltIn = isIntegerLogic(logic_) || isMixedLogic(logic_);
    bool realsBuiltIn = isRealLogic(logic_) || isMixedLogic(logic_);
    std::vector<int> sortsToDeclare;
    for (int c : codes) {
        if (c == sym::ForAll) continue;
        int s = returnSortOfDeclaredFunction(c);
        const std::string& n = sortName(s);
        // Int and Real are declared like any other sort where the logic does not have them built
        // in.
        if ((n == "Int" && intsBuiltIn) || (n == "Real" && realsBuiltIn) || n == "Bool") continue;
        bool known = false;
        for (int d : sortsToDeclare) known = known || d == s;
        if (!known) sortsToDeclare.push_back(s);
    }
    std::vector<std::string> sortNames;
    translateSortsToSMTLIB(sortNames, sortsToDeclare);
    auto sortText = [&](int s) {
        if (std::size_t(s) < sortNames.size() && !sortNames[s].empty()) return sortNames[s];
        return sortName(s);
    };
    for (int s : sortsToDeclare) out << "(declare-sort " << sortNames[s] << ")\n";
    translateFunctionsToSMTLIB(names, codes);
    for (int c : codes) {
        if (c == sym::ForAll) continue;
        // The last entry is the result sort, the others are arguments: {Int, Int, Bool} for p is
        // written as (declare-fun p (Int Int ) Bool).
        const std::vector<int>& sig = signature(c);
        out << "(declare-fun " << names[c] << " (";
        for (std::size_t i = 0; i + 1 < sig.size(); ++i) out << sortText(sig[i]) << " ";
        out << ") " << (sig.empty() ? std::string("Bool") : sortText(sig.back())) << ")\n";
    }
}

void TermsDB::writeWeightedFormulaToSMTLIB2File(const std::vector<WeightedFormula>& formulas,
                                                const std::string& fileName, const std::string&,
                                                const std::string& source, const std::string&) {
    std::ofstream out(fileName, std::ios::trunc);
    if (!out) return;
    out << "(set-logic " << logic::of(logic_).name << ")\n";
    out << "(set-info :source |" << source << "|)\n";
    out << "(set-info :smt-lib-version 2.0)\n";
    std::vector<Term> all;
    for (const auto& f : formulas) all.push_back(f.first);
    // The conjunction gives collectFunsPreds one root over all formulas, so each symbol is
    // declared once; it is not written itself.
    Term conjunction = addAnd(all);
    std::vector<std::string> names;
    writeExtraSortsFunsPreds(conjunction, out, names);
    if (names.size() <= std::size_t(sym::UMinus)) names.resize(std::size_t(sym::UMinus) + 1);
    names[sym::UMinus] = "-";
    for (const auto& [t, w] : formulas) {
        // A formula whose parts are shared through lets is written with lets where its expansion
        // is too long: a part used twice at each of n levels would print 2^n times.
        std::string text;
        if (!printTerm(t, names, nullptr, fileExpansionLimit, text)) text = term2stringWithLets(t, names);
        // Weight 0 marks a hard formula, any other weight a soft one.
        if (w == 0) out << "(assert " << text << ")\n";
        else out << "(assert-soft (! " << text << " :weight " << w << ") )\n";
    }
    out << "(check-sat)\n(exit)\n";
    out.close();
    std::ofstream table(fileName + ".tt", std::ios::trunc);
    if (!table) return;
    for (std::size_t c = 0; c < names.size(); ++c) {
        // The table lists only renamed symbols, so that the file's names can be traced back: a
        // symbol a b written as new1 gives #new1#  -->  #a b#.
        if (names[c].empty() || names[c] == codeToName(int(c)) || isFunctionSymbolPredefined(int(c))) continue;
        table << "#" << names[c] << "#  -->  #" << codeToName(int(c)) << "#\n";
    }
}

void TermsDB::writeFormulaToSMTLIBFile(int version, Term formula, const std::string& fileName, const std::string& name,
                                       const std::string& source, const std::string& status) {
    if (version != 1) {
        writeWeightedFormulaToSMTLIB2File({{formula, 0}}, fileName, name, source, status);
        return;
    }
    std::ofstream out(fileName, std::ios::trunc);
    if (!out) return;
    out << "(benchmark " << name << "\n:source {" << source << "}\n:status " << status << "\n:logic "
        << logic::of(logic_).name << "\n";
    std::vector<int> codes;
    std::vector<bool> seen;
    collectFunsPreds(formula, codes, seen);
    std::string funs, preds;
    for (int c : codes) {
        if (c == sym::ForAll || !hasSignature(c)) continue;
        const std::vector<int>& sig = signature(c);
        std::string decl = "(" + codeToName(c);
        // A predicate leaves out its result sort, a function ends with it: p from Int to Bool
        // gives (p Int), f from Int to Int gives (f Int Int).
        bool predicate = sig.back() == sort::Bool;
        for (std::size_t i = 0; i + (predicate ? 1 : 0) < sig.size(); ++i) decl += " " + sortName(sig[i]);
        (predicate ? preds : funs) += decl + ")";
    }
    if (!funs.empty()) out << ":extrafuns (" << funs << ")\n";
    if (!preds.empty()) out << ":extrapreds (" << preds << ")\n";
    // Printed with the store's own names, such as implies and if_then_else, which are those of
    // SMT-LIB 1.
    out << ":formula " << term2string(formula) << "\n)\n";
}

}  // namespace sindral
