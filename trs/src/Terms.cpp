/*
 * Instantiates Term and TermOps explicitly for each listed pairing of symbol and variable types,
 * so their code is emitted here.
 */
#include "trs/TermsImpl.hpp"

#define TRS_TERM_INSTANCE(S, V)                                                                  \
    template class ::trs::Term<S, V>;                                                            \
    template struct ::trs::TermOps<S, V>;

TRS_FOR_EACH_TERM_INSTANCE(TRS_TERM_INSTANCE)
