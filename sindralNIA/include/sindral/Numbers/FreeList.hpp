#pragma once
// Recycled GMP numbers. A big LA::Integer or LA::Rational takes an initialised GMP number from the
// list of its kind and gives it back on destruction without clearing it, so a value that leaves
// and re-enters the small range costs no allocation after the first time.

#include <gmp.h>

namespace LA {

template <class Number> struct GmpOps;

template <> struct GmpOps<__mpz_struct> {
    static void init (__mpz_struct* x) { mpz_init(x); }
    static void clear(__mpz_struct* x) { mpz_clear(x); }
};
template <> struct GmpOps<__mpq_struct> {
    static void init (__mpq_struct* x) { mpq_init(x); }
    static void clear(__mpq_struct* x) { mpq_clear(x); }
};

// A singly linked list of initialised numbers. The number is the first member of its node, so a
// number's address is its node's address.
template <class Number>
class Free_list {
public:
    Free_list() = default;
    Free_list(const Free_list&) = delete;
    Free_list& operator=(const Free_list&) = delete;
    ~Free_list();

    Number* get_next();                 // Pops the head, or makes a new initialised number.
    void    release (Number* x);        // Pushes x on the head; its value stays as it is.

private:
    struct Node { Number value; Node* next; };
    Node* head_ = nullptr;
    bool  dead_ = false;                // Set at process end: late releases clear directly.
};

// The one list of each kind, created on first use and emptied at process end.
template <class Number> Free_list<Number>& free_list();

template <class Number>
Free_list<Number>::~Free_list() {
    while (head_) {
        Node* n = head_;
        head_ = n->next;
        GmpOps<Number>::clear(&n->value);
        delete n;
    }
    dead_ = true;
}

template <class Number>
Number* Free_list<Number>::get_next() {
    if (head_) {
        Node* n = head_;
        head_ = n->next;
        return &n->value;
    }
    Node* n = new Node;
    n->next = nullptr;
    GmpOps<Number>::init(&n->value);
    return &n->value;
}

template <class Number>
void Free_list<Number>::release(Number* x) {
    Node* n = reinterpret_cast<Node*>(x);
    if (dead_) {
        GmpOps<Number>::clear(&n->value);
        delete n;
        return;
    }
    n->next = head_;
    head_ = n;
}

template <class Number>
Free_list<Number>& free_list() {
    static Free_list<Number> list;
    return list;
}

}  // namespace LA
