#pragma once
// The identifier combinations for which the library instantiates terms and their operations:
// plain, context-sensitive and attributed symbols over plain variables, order-sorted
// symbols (over each of those) with plain or sorted variables, and the terms of the module
// form (MaudeTerm, Instances.hpp), in which the model generator reads its theories.

#define TRS_FOR_EACH_TERM_INSTANCE(X)                                                            \
    X(::trs::IdFTRS, ::trs::IdVTRS)                                                              \
    X(::trs::IdFCS<::trs::IdFTRS>, ::trs::IdVTRS)                                                \
    X(::trs::IdFAvC<::trs::IdFTRS>, ::trs::IdVTRS)                                               \
    X(::trs::IdFOS<::trs::IdFTRS>, ::trs::IdVTRS)                                                \
    X(::trs::IdFOS<::trs::IdFTRS>, ::trs::IdVOS<::trs::IdVTRS>)                                  \
    X(::trs::IdFOS<::trs::IdFCS<::trs::IdFTRS>>, ::trs::IdVTRS)                                  \
    X(::trs::IdFOS<::trs::IdFCS<::trs::IdFTRS>>, ::trs::IdVOS<::trs::IdVTRS>)                    \
    X(::trs::IdFOS<::trs::IdFAvC<::trs::IdFTRS>>, ::trs::IdVTRS)                                 \
    X(::trs::IdFOS<::trs::IdFAvC<::trs::IdFTRS>>, ::trs::IdVOS<::trs::IdVTRS>)                   \
    X(::trs::IdFOS<::trs::IdFAvC<::trs::IdFCS<::trs::IdFTRS>>>, ::trs::IdVOS<::trs::IdVTRS>)

#define TRS_EXTERN_TERM_INSTANCE(S, V)                                                           \
    extern template class ::trs::Term<S, V>;                                                     \
    extern template struct ::trs::TermOps<S, V>;

TRS_FOR_EACH_TERM_INSTANCE(TRS_EXTERN_TERM_INSTANCE)
#undef TRS_EXTERN_TERM_INSTANCE
