#pragma once
// SomeInfo: a value of any type packed with its own user-form printer. Proof nodes hold the
// processor's information record and the problem as SomeInfo values; after packing the tree can
// only print them, so the printer is chosen once, when the value is packed.

#include <concepts>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "support/Doc.hpp"

namespace framework {

// A type with a user form: pPrint(x), found by argument-dependent lookup, gives its document.
template <class T>
concept UserPrintable = requires(const T& x) {
    { pPrint(x) } -> std::convertible_to<support::Doc>;
};

class SomeInfo {
public:
    // Packing:
    template <class T, class Printer>
        requires std::is_invocable_r_v<support::Doc, const Printer&, const T&>
    SomeInfo(T value, Printer printer)                                      // With an explicit printer.
        : held_(std::make_shared<const Holder<T, Printer>>(std::move(value), std::move(printer))) {}
    // Explicit, so that a SomeInfo never stands in for a value whose own user form is asked for.
    template <UserPrintable T>
        requires(!std::same_as<std::decay_t<T>, SomeInfo>)
    explicit SomeInfo(T value)                                               // With the type's own user form.
        : SomeInfo(std::move(value), [](const T& v) -> support::Doc { return pPrint(v); }) {}

    // Reading:
    support::Doc pretty() const { return held_->pretty(); }                  // The packed value's user form.
    template <class T>
    const T* get() const {                                                   // The packed value, if it is a T.
        auto* h = dynamic_cast<const Typed<T>*>(held_.get());
        return h ? &h->value() : nullptr;
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual support::Doc pretty() const = 0;
    };
    template <class T>
    struct Typed : Base {
        virtual const T& value() const = 0;
    };
    template <class T, class Printer>
    struct Holder final : Typed<T> {
        Holder(T v, Printer p) : held(std::move(v)), printer(std::move(p)) {}
        support::Doc pretty() const override { return printer(held); }
        const T& value() const override { return held; }
        T held;
        Printer printer;
    };

    std::shared_ptr<const Base> held_;
};

// A value that a proof node can hold as a SomeInfo: one already packed, or one with a user form.
template <class T>
concept Packable = std::same_as<std::decay_t<T>, SomeInfo> || UserPrintable<T>;

// Packs a value with its own user form; a packed value stays as it is.
template <Packable T>
SomeInfo someInfo(T value) {
    if constexpr (std::same_as<std::decay_t<T>, SomeInfo>) return value;
    else return SomeInfo(std::move(value));
}

// The user form of a packed value is the packed value's own; a precedence level does not apply.
inline support::Doc pPrint(const SomeInfo& info) { return info.pretty(); }

// A list of packed values: "[" elements separated by "," and blanks, filled into lines, "]".
support::Doc pPrint(const std::vector<SomeInfo>& infos);

}  // namespace framework
