// Names for the cases of a parameterised suite that ctest -R can choose:
// a case's own `name` or `label`, or the parameter itself where it is a
// string, with every character but letters and digits made "_".
#pragma once

#include <cctype>
#include <string>

namespace purgix::test {

struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        const auto& param = info.param;
        std::string name;
        if constexpr (requires { param.name; }) name = param.name;
        else if constexpr (requires { param.label; }) name = param.label;
        else name = param;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

}  // namespace purgix::test
