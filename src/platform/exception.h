#pragma once
#include <stdexcept>
#include <string>

// An error whose message is meant for the user: handlers let it reach the
// application's error box, which shows what() as it stands.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
