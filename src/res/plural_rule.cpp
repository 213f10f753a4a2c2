/*
 * Turns a catalogue's plural expression into a small tree and evaluates it for a count. Parse cuts
 * out the number of forms and the expression, and Parser appends nodes to a flat vector in which
 * operands are indices of earlier nodes. FormOf walks that tree from the root and brings the
 * result into the range of forms. For "n != 1" the nodes are n at 0, the number 1 at 1 and the
 * comparison at 2, which is the root.
 */
#include "res/plural_rule.h"

#include <limits>

namespace purgix {

// Recursive descent over the expression, one level of C's precedence a rule.
class PluralRule::Parser {
public:
    Parser(std::string_view text, std::vector<Node>& nodes) : text_(text), nodes_(nodes) {}

    // The whole text as one expression; -1 when it is not one.
    int Whole() {
        // The root alone doesn't prove success: "n 2" parses n and stops, so the position must
        // also have reached the end.
        const int root = Choice();
        Skip();
        return ok_ && at_ == text_.size() ? root : -1;
    }

private:
    int Choice() {
        const int condition = Or();
        if (!Take("?")) return condition;
        const int yes = Choice();
        if (!Take(":")) return Fail();
        // Recursing here makes chains nest to the right: "a ? 0 : b ? 1 : 2" reads as "a ? 0 : (b
        // ? 1 : 2)".
        const int no = Choice();
        return Add({Op::Choice, 0, condition, yes, no});
    }
    int Or() {
        int left = And();
        while (Take("||")) left = Add({Op::Or, 0, left, And()});
        return left;
    }
    int And() {
        int left = Equality();
        while (Take("&&")) left = Add({Op::And, 0, left, Equality()});
        return left;
    }
    int Equality() {
        int left = Relation();
        for (;;) {
            if (Take("==")) left = Add({Op::Equal, 0, left, Relation()});
            else if (Take("!=")) left = Add({Op::NotEqual, 0, left, Relation()});
            else return left;
        }
    }
    int Relation() {
        int left = Modulo();
        for (;;) {
            if (Take("<=")) left = Add({Op::LessEqual, 0, left, Modulo()});
            else if (Take(">=")) left = Add({Op::GreaterEqual, 0, left, Modulo()});
            else if (Take("<")) left = Add({Op::Less, 0, left, Modulo()});
            else if (Take(">")) left = Add({Op::Greater, 0, left, Modulo()});
            else return left;
        }
    }
    int Modulo() {
        // The loop makes the operator group to the left, so 100 % 7 % 4 is (100 % 7) % 4, which is
        // 2.
        int left = Primary();
        while (Take("%")) left = Add({Op::Modulo, 0, left, Primary()});
        return left;
    }
    int Primary() {
        Skip();
        if (Take("(")) {
            const int inner = Choice();
            return Take(")") ? inner : Fail();
        }
        if (Take("n")) return Add({Op::N});
        if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return Fail();
        std::uint64_t value = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            const unsigned digit = text_[at_++] - '0';
            // Tests before multiplying, since unsigned arithmetic would wrap silently.
            // 18446744073709551615 still passes; one more is refused.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return Fail();
            value = value * 10 + digit;
        }
        return Add({Op::Number, value});
    }

    void Skip() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n')) ++at_;
    }
    // Takes `token` when it comes next; "<" is not the start of "<=".
    bool Take(std::string_view token) {
        Skip();
        if (!text_.substr(at_).starts_with(token)) return false;
        if ((token == "<" || token == ">") && at_ + 1 < text_.size() && text_[at_ + 1] == '=') return false;
        at_ += token.size();
        return true;
    }
    // After a failure nothing more is added: the rule is refused whole.
    int Add(Node node) {
        // Children are added before their parent, so an operand's index is lower than its parent's
        // and evaluation can't loop.
        if (!ok_) return -1;
        nodes_.push_back(node);
        return static_cast<int>(nodes_.size()) - 1;
    }
    int Fail() {
        ok_ = false;
        return -1;
    }

    std::string_view text_;
    std::vector<Node>& nodes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

PluralRule::PluralRule() {
    // The rule in force until a header supplies another: node 2 compares n with 1, giving 0 for a
    // count of 1 and 1 for any other.
    nodes_ = {{Op::N}, {Op::Number, 1}, {Op::NotEqual, 0, 0, 1}};
    root_ = 2;
}

std::optional<PluralRule> PluralRule::Parse(std::string_view pluralForms) {
    // "nplurals=N; plural=EXPRESSION;"
    const auto value = [&](std::string_view key) -> std::optional<std::string_view> {
        const std::size_t at = pluralForms.find(key);
        if (at == std::string_view::npos) return std::nullopt;
        std::string_view rest = pluralForms.substr(at + key.size());
        return rest.substr(0, rest.find(';'));
    };
    const auto count = value("nplurals=");
    // This search can't stop inside "nplurals=", because there an "s" stands before the equals
    // sign.
    const auto expression = value("plural=");
    // Two digits at most, so the number of forms stays between 1 and 99 once zero is refused
    // below.
    if (!count || !expression || count->empty() || count->size() > 2) return std::nullopt;
    PluralRule rule;
    rule.forms_ = 0;
    for (const char digit : *count) {
        if (digit < '0' || digit > '9') return std::nullopt;
        rule.forms_ = rule.forms_ * 10 + (digit - '0');
    }
    if (rule.forms_ == 0) return std::nullopt;
    // The default rule's nodes must go first, as the parser's indices count from the start of the
    // vector.
    rule.nodes_.clear();
    rule.root_ = Parser(*expression, rule.nodes_).Whole();
    if (rule.root_ < 0) return std::nullopt;
    return rule;
}

unsigned PluralRule::FormOf(std::uint64_t n) const {
    const std::uint64_t form = Evaluate(root_, n);
    // With two forms, a result of 5 falls back to form 0, so the index stays below the declared
    // number.
    return form < forms_ ? static_cast<unsigned>(form) : 0;
}

std::uint64_t PluralRule::Evaluate(int index, std::uint64_t n) const {
    const Node& node = nodes_[index];
    // Operands are evaluated on demand, so "||", "&&" and "?:" skip the side they don't need, as
    // in C.
    const auto a = [&] { return Evaluate(node.a, n); };
    const auto b = [&] { return Evaluate(node.b, n); };
    switch (node.op) {
        case Op::Number: return node.value;
        case Op::N: return n;
        case Op::Choice: return a() ? b() : Evaluate(node.c, n);
        case Op::Or: return a() || b();
        case Op::And: return a() && b();
        case Op::Equal: return a() == b();
        case Op::NotEqual: return a() != b();
        case Op::Less: return a() < b();
        case Op::Greater: return a() > b();
        case Op::LessEqual: return a() <= b();
        case Op::GreaterEqual: return a() >= b();
        case Op::Modulo: {
            // The divisor is evaluated first and once, so it can be tested before the division.
            const std::uint64_t divisor = b();
            return divisor == 0 ? 0 : a() % divisor;  // where C would trap, the first form
        }
    }
    return 0;
}

}  // namespace purgix
