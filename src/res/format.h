// printf-style formatting of the catalogue's texts, independent of the C
// locale.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace purgix {

// One argument of a printf-style conversion. Integers are carried in 64 bits,
// so %ld and %d print counts of any size whole.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    template <std::signed_integral T>
    FormatArg(T v) : kind_(Kind::Signed), signed_(v) {}
    template <std::unsigned_integral T>
    FormatArg(T v) : kind_(Kind::Unsigned), unsigned_(v) {}
    FormatArg(double v) : kind_(Kind::Real), real_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}

    Kind kind() const { return kind_; }
    std::int64_t AsSigned() const;
    std::uint64_t AsUnsigned() const;
    double AsReal() const;
    std::string_view AsText() const { return text_; }

private:
    Kind kind_;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double real_ = 0;
    std::string_view text_;
};

// printf-style formatting of %d %i %u %ld %lld %x %c %s %f (with flags,
// width and precision) and %%, each taking the next argument or, written
// %2$s, the argument at that position (from 1), as a translation that
// reorders them writes them. Independent of the C locale: the decimal
// separator is always a point. Arguments are inserted as they are, so a '%'
// inside a %s argument is shown as is. Missing arguments print nothing.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);
// The same, the decimal integers (%d %i %u %ld) written with `groupMark`
// between every group of three digits ("1,234,567").
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args, std::string_view groupMark);

// Whether `format` has a conversion: a '%' that is not "%%".
bool HasConversion(std::string_view format);

// Format by id: the text of `id` in the interface language, formatted.
std::string Format(unsigned id, std::initializer_list<FormatArg> args);

// The same for a message that holds a count: its form for `count` (which is
// also among `args`, where the text shows it).
std::string FormatCount(unsigned id, std::uint64_t count, std::initializer_list<FormatArg> args);

// Format and FormatCount for Purgix's own texts, whose counts are grouped
// as the interface language groups digits ("12,345 files"). The texts the
// program has always had keep their figures whole ("1234567").
std::string FormatGrouped(unsigned id, std::initializer_list<FormatArg> args);
std::string FormatCountGrouped(unsigned id, std::uint64_t count, std::initializer_list<FormatArg> args);

}  // namespace purgix
