// The generator's command-line options: "--name value" pairs and switches.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mediagen {

class Options {
public:
    // Parses args (after the kind and the output path); false on a malformed
    // option or one not in the allowed lists.
    bool parse(const std::vector<std::string>& args, const std::vector<std::string>& valued,
               const std::vector<std::string>& switches);
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    std::string text(const std::string& name, const std::string& fallback) const;
    // False when the value is not a whole number within [low, high].
    bool number(const std::string& name, int fallback, int low, int high, int& out) const;
    bool size(const std::string& name, int fallbackWidth, int fallbackHeight, int& width, int& height) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace mediagen
