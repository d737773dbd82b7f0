// The tests' loop hunter as a program, for runs over problem lists outside the tests:
//
//     loophunt FILE...
//
// prints one line per file: "loop<TAB>FILE<TAB>FROM -> TO" when a loop is found (the problem does
// not terminate), "none<TAB>FILE" when none is found within the bounds (which proves nothing), and
// "unread<TAB>FILE" for a file outside the part of the format the hunter reads. Exit status 1
// when some file loops, 2 when a file cannot be opened, else 0.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "LoopHunter.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: loophunt FILE...\n";
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "loophunt: cannot read " << argv[i] << "\n";
            return 2;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto system = loophunter::readConditionalSystem(text);
        if (!system) {
            std::cout << "unread\t" << argv[i] << "\n";
            continue;
        }
        if (auto loop = loophunter::huntLoop(*system)) {
            std::cout << "loop\t" << argv[i] << "\t" << loophunter::show(loop->from) << " -> "
                      << loophunter::show(loop->to) << "\n";
            status = 1;
        } else {
            std::cout << "none\t" << argv[i] << "\n";
        }
    }
    return status;
}
