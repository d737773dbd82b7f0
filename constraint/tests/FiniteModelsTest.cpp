// The finite-model layer end to end: the driver runs the mace4 and interpformat stand-ins on
// small theories whose finite models, or their absence up to a size, are known.

#include <gtest/gtest.h>

#include "constraint/Solver/FiniteModels.hpp"

namespace constraint {
namespace {

// Runs solveMACE4 over a table of small theories and compares each outcome with the model size
// known for it. Assumptions must hold in a model and goals must fail in it, so a goal that always
// holds leaves no model to find. Unset sizes are passed on as empty optionals.
struct Case {
    std::string_view name, assumptions, goals;
    std::optional<std::int64_t> startSize, endSize;
    std::string_view modelSize;  // "" when there is no model up to endSize.
};

TEST(FiniteModels, KnownModelsAndKnownAbsence) {
    const Case cases[] = {
        {"involution without fixed point", "f(f(x)) = x.\nf(x) != x.\n", "", {}, {}, "2"},
        {"involution without fixed point from size 3: sizes are even", "f(f(x)) = x.\nf(x) != x.\n", "", 3, {}, "4"},
        {"three distinct constants", "a != b.\na != c.\nb != c.\n", "", {}, 2, ""},
        {"three distinct constants, room for them", "a != b.\na != c.\nb != c.\n", "", {}, 4, "3"},
        {"strict order with successors has no finite model", "-r(x,x).\nr(x,y) & r(y,z) -> r(x,z).\nr(x,s(x)).\n", "", {},
         4, ""},
        {"goal must fail: a point not below itself", "r(x,y) -> r(y,x).\n", "exists x r(x,x).\n", {}, {}, "2"},
        {"goal that always holds", "", "all x (p(x) | -p(x)).\n", {}, 3, ""},
        {"pair F(s(x)) > F(x) has no finite model",
         "sqsupset_s0(f3(f2(x0)),f3(x0)) # label(replacement).\n"
         "sqsupset_s0(x,y) -> (sqsupsetStar_s0(x,y)) # label(inclusion).\n"
         "(sqsupset_s0(x,y) & sqsupsetStar_s0(y,z)) -> sqsupsetStar_s0(x,z) # label(compatibility).\n",
         "exists x sqsupsetStar_s0(x,x) # label(wellfoundedness).\n", {}, 3, ""},
        {"reduction pair of one rule",
         "arrowStar_s0(x,x) # label(reflexivity).\n"
         "(arrow_s0(x,y) & arrowStar_s0(y,z)) -> arrowStar_s0(x,z) # label(compatibility).\n"
         "arrow_s0(x1,y) -> arrow_s0(f2(x1),f2(y)) # label(congruence).\n"
         "sqsupset_s0(f3(f2(x0)),f4) # label(replacement).\n"
         "sqsupset_s0(x,y) -> (sqsupsetStar_s0(x,y)) # label(inclusion).\n"
         "(sqsupset_s0(x,y) & sqsupsetStar_s0(y,z)) -> sqsupsetStar_s0(x,z) # label(compatibility).\n",
         "exists x sqsupsetStar_s0(x,x) # label(wellfoundedness).\n", {}, {}, "2"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> out = solveMACE4(20, c.startSize, c.endSize, c.assumptions, c.goals);
        // An empty result speaks only for the sizes searched: three distinct constants have no
        // model up to size 2, but one of size 3.
        if (c.modelSize.empty()) {
            EXPECT_FALSE(out) << c.name << "\n" << out.value_or("");
            continue;
        }
        // Stops the test here, since the checks below dereference the result.
        ASSERT_TRUE(out) << c.name;
        // The expected size is the first one possible in the range: the involution needs an even
        // size, so a search from 3 ends at 4.
        std::string size = "interpretation of size " + std::string(c.modelSize);
        // The surrounding newlines demand a whole line, so size 2 cannot match size 20.
        EXPECT_NE(out->find("\n" + size + "\n"), std::string::npos) << c.name << "\n" << *out;
        // The cooked section must follow in the same output and repeat the same size.
        EXPECT_NE(out->find("\n\nMace4 cooked interpretation:\n\n% " + size + "\n"), std::string::npos) << *out;
    }
}

}  // namespace
}  // namespace constraint
