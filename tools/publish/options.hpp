#pragma once
// The command line of vuzure-publish: a command, then "--name value" pairs.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vuz::publish {

class Options {
  public:
    // Throws vuz::Error for an option not in `known`, one given twice (unless it is in
    // `repeatable`) or one without a value.
    Options(const std::vector<std::string>& arguments, const std::vector<std::string>& known,
            const std::vector<std::string>& repeatable = {});

    // Throws vuz::Error naming the option when it is missing.
    std::string required(const std::string& name) const;
    std::optional<std::string> optional(const std::string& name) const;
    std::string value_or(const std::string& name, const std::string& fallback) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> all(const std::string& name) const;

  private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> lists_;
};

} // namespace vuz::publish
