/*
 * Expands printf-style texts with std::to_chars, which pays no heed to the locale. FormatText
 * walks the format once: it copies plain characters, parses each conversion into a Conversion,
 * picks the argument by position or in order, turns it into text and lets Emit pad and append it.
 * The functions that take an id fetch the text in the interface language first; those with Grouped
 * in their name also pass that language's digit mark.
 */
#include "res/format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "res/catalogue.h"

namespace purgix {

// A real is cut toward zero (2.9 gives 2), and an unsigned value above 2^63-1 wraps to a negative
// one.
std::int64_t FormatArg::AsSigned() const {
    switch (kind_) {
        case Kind::Signed: return signed_;
        case Kind::Unsigned: return static_cast<std::int64_t>(unsigned_);
        case Kind::Real: return static_cast<std::int64_t>(real_);
        case Kind::Text: return 0;
    }
    return 0;
}

// A negative number wraps modulo 2^64, so -1 under %x prints sixteen f's, however narrow the
// signed type passed.
std::uint64_t FormatArg::AsUnsigned() const {
    return kind_ == Kind::Unsigned ? unsigned_ : static_cast<std::uint64_t>(AsSigned());
}

double FormatArg::AsReal() const {
    switch (kind_) {
        case Kind::Real: return real_;
        case Kind::Signed: return static_cast<double>(signed_);
        case Kind::Unsigned: return static_cast<double>(unsigned_);
        case Kind::Text: return 0;
    }
    return 0;
}

namespace {

// Bounds width and precision alike, and sizes the buffer in Fixed.
constexpr int kMaxFieldWidth = 1024;

struct Conversion {
    bool left = false, plus = false, space = false, zero = false;
    int width = 0;
    // -1 means that none was given, which differs from 0: %f prints six decimals, %.0f none.
    int precision = -1;
};

// Pads `body` (which may start with a sign) to the conversion's width.
void Emit(std::string& out, std::string body, const Conversion& conv, bool numeric) {
    const auto size = static_cast<int>(body.size());
    if (size >= conv.width) {
        out += body;
    } else if (conv.left) {
        out += body;
        out.append(conv.width - size, ' ');
    } else if (conv.zero && numeric) {
        // The zeros go after the sign: "-5" at width 4 becomes "-005", not "00-5".
        const std::size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        body.insert(sign, static_cast<std::size_t>(conv.width - size), '0');
        out += body;
    } else {
        out.append(conv.width - size, ' ');
        out += body;
    }
}

// The digits of `body` (after any sign) with `mark` between groups of three.
std::string Grouped(std::string body, std::string_view mark) {
    if (mark.empty()) return body;
    const std::size_t first = !body.empty() && body[0] == '-' ? 1 : 0;
    // Runs from the right, so an insertion never shifts a place still to be marked: "-1234567"
    // gets its marks at 5, then at 2, giving "-1,234,567". The bound keeps a mark from landing
    // before the first digit, so "-123" stays whole.
    for (std::size_t at = body.size(); at > first + 3; at -= 3) body.insert(at - 3, mark);
    return body;
}

std::string Signed(std::int64_t v, const Conversion& conv, std::string_view mark) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // Grouped looks for '-' alone, so the digits are grouped before a '+' or a space is put in
    // front.
    std::string body = Grouped(std::string(buf, end), mark);
    if (v >= 0 && conv.plus) body.insert(0, "+");
    else if (v >= 0 && conv.space) body.insert(0, " ");
    return body;
}

std::string Unsigned(std::uint64_t v, int base, bool upper) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, base);
    std::string body(buf, end);
    if (upper)
        for (char& c : body) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
    return body;
}

std::string Fixed(double v, const Conversion& conv) {
    // The largest double has 309 digits before the point; the precision is
    // bounded by kMaxFieldWidth.
    char buf[320 + kMaxFieldWidth];
    const int precision = conv.precision < 0 ? 6 : conv.precision;
    // The longest result fits: a sign, 309 digits, the point and 1024 decimals make 1335
    // characters of the 1344.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    std::string body = ec == std::errc() ? std::string(buf, end) : std::string("inf");
    if (!(v < 0) && conv.plus) body.insert(0, "+");
    else if (!(v < 0) && conv.space) body.insert(0, " ");
    return body;
}

}  // namespace

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    return FormatText(format, args, {});
}

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args, std::string_view groupMark) {
    std::string out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%' || i >= format.size()) {
            out += c;
            continue;
        }
        if (format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // "%2$s": the argument by its position, counted from 1, as gettext's
        // c-format lets a translation reorder them.
        std::size_t position = 0;
        // Looks ahead without moving i, since the digits may be a width: in "%12d" no '$' follows,
        // and they are left for the parsing below.
        for (std::size_t j = i; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j)
            if (j + 1 < format.size() && format[j + 1] == '$') {
                // A position past the last argument settles at args.size() + 1, so a long run of
                // digits cannot overflow and matches no argument below.
                for (; i <= j; ++i)
                    position = std::min<std::size_t>(args.size() + 1, position * 10 + (format[i] - '0'));
                ++i;  // the '$'
                break;
            }
        Conversion conv;
        for (; i < format.size(); ++i) {
            const char f = format[i];
            if (f == '-') conv.left = true;
            else if (f == '+') conv.plus = true;
            else if (f == ' ') conv.space = true;
            else if (f == '0') conv.zero = true;
            else if (f == '#') continue;
            else break;
        }
        // Width and precision are bounded, so that no text can overflow the
        // count or ask for an absurd amount of padding.
        const auto readNumber = [&](int& value) {
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                value = std::min(kMaxFieldWidth, value * 10 + (format[i++] - '0'));
        };
        readNumber(conv.width);
        if (i < format.size() && format[i] == '.') {
            conv.precision = 0;
            ++i;
            readNumber(conv.precision);
        }
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'z' || format[i] == 'j')) ++i;
        // A format that ends inside a conversion, such as "%5l", loses that piece.
        if (i >= format.size()) break;
        const char type = format[i++];
        const FormatArg empty{std::string_view()};
        const FormatArg* chosen = &empty;
        if (position > 0) {
            if (position <= args.size()) chosen = args.begin() + (position - 1);
        } else if (next != args.end()) {
            // Only conversions without a position move next on: in "%2$s %s" the second takes the
            // first argument.
            chosen = next++;
        }
        const FormatArg& arg = *chosen;
        switch (type) {
            case 'd':
            case 'i': Emit(out, Signed(arg.AsSigned(), conv, groupMark), conv, true); break;
            case 'u': Emit(out, Grouped(Unsigned(arg.AsUnsigned(), 10, false), groupMark), conv, true); break;
            case 'x': Emit(out, Unsigned(arg.AsUnsigned(), 16, false), conv, true); break;
            case 'X': Emit(out, Unsigned(arg.AsUnsigned(), 16, true), conv, true); break;
            case 'f':
            case 'F': Emit(out, Fixed(arg.AsReal(), conv), conv, true); break;
            case 'c': Emit(out, std::string(1, static_cast<char>(arg.AsSigned())), conv, false); break;
            case 's': {
                std::string_view text = arg.AsText();
                // Cut first, padded after: "%5.2s" of "abc" gives three spaces and "ab".
                if (conv.precision >= 0 && text.size() > static_cast<std::size_t>(conv.precision))
                    text = text.substr(0, conv.precision);
                Emit(out, std::string(text), conv, false);
                break;
            }
            default:  // an unknown conversion is shown as written
                out += '%';
                out += type;
        }
    }
    return out;
}

bool HasConversion(std::string_view format) {
    // Steps over two characters at a time, so in "%%d" the second '%' is not taken for the start
    // of a conversion.
    for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%', at + 2))
        if (at + 1 < format.size() && format[at + 1] != '%') return true;
    return false;
}

std::string Format(unsigned id, std::initializer_list<FormatArg> args) {
    return FormatText(MessageText(id, InterfaceLanguage()), args);
}

// The count only picks the form and is not added to args: for one thumbnail, 1 is passed twice.
std::string FormatCount(unsigned id, std::uint64_t count, std::initializer_list<FormatArg> args) {
    return FormatText(MessageText(id, InterfaceLanguage(), count), args);
}

std::string FormatGrouped(unsigned id, std::initializer_list<FormatArg> args) {
    // Read once, as each call reads the environment afresh: the text and its digit mark must come
    // from the same language.
    const Language language = InterfaceLanguage();
    return FormatText(MessageText(id, language), args, MessageText(IDS_DIGIT_GROUP_MARK, language));
}

std::string FormatCountGrouped(unsigned id, std::uint64_t count, std::initializer_list<FormatArg> args) {
    const Language language = InterfaceLanguage();
    return FormatText(MessageText(id, language, count), args, MessageText(IDS_DIGIT_GROUP_MARK, language));
}

}  // namespace purgix
