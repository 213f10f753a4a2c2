// The plural rule of a language: which of its forms a count takes, read from
// the Plural-Forms line of its catalogue's header, as ngettext reads it
// ("nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2;").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace purgix {

class PluralRule {
public:
    // US English's rule, and gettext's when a catalogue gives none: one form
    // for 1, the other for every other count.
    PluralRule();

    // The rule of a Plural-Forms value, in the subset of C that gettext's
    // rules are written in: n, whole numbers, ?:, ||, &&, ==, !=, <, >, <=,
    // >=, % and parentheses. nullopt when the value is not such a rule.
    static std::optional<PluralRule> Parse(std::string_view pluralForms);

    unsigned Forms() const { return forms_; }

    // The form `n` takes, counted from 0; 0 when the expression names a form
    // the rule does not have, as ngettext does.
    unsigned FormOf(std::uint64_t n) const;

private:
    enum class Op { Number, N, Choice, Or, And, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Modulo };
    struct Node {
        Op op;
        std::uint64_t value = 0;     // of a Number
        int a = -1, b = -1, c = -1;  // operands, by their index in nodes_
    };
    class Parser;

    std::uint64_t Evaluate(int node, std::uint64_t n) const;

    unsigned forms_ = 2;
    std::vector<Node> nodes_;
    int root_ = -1;
};

}  // namespace purgix
