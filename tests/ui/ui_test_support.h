// Helpers of the window tests: the interface language set through the
// environment for one test, and modal windows answered without blocking.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace purgix::test {

// Sets the locale variables for the life of the object and puts the
// previous values back afterwards.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::map<std::string, std::string> values) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            unsetenv(name);
        }
        for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

using Environment = std::map<std::string, std::string>;
inline ScopedEnvironment English() { return ScopedEnvironment(Environment{{"LANG", "en_US.UTF-8"}}); }
inline ScopedEnvironment French() { return ScopedEnvironment(Environment{{"LANG", "fr_FR.UTF-8"}}); }

// Once the event loop runs next (inside the exec() about to start), hands
// the modal window then on top, or null, to `answer`.
inline void WhenModalShows(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, qApp, [answer = std::move(answer)] { answer(QApplication::activeModalWidget()); });
}

}  // namespace purgix::test
