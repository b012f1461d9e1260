#include "publish/options.hpp"

#include "core/error.hpp"

#include <algorithm>

namespace vuz::publish {

Options::Options(const std::vector<std::string>& arguments, const std::vector<std::string>& known) {
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        if (!name.starts_with("--") ||
            std::find(known.begin(), known.end(), name.substr(2)) == known.end())
            throw Error("Opção desconhecida: " + name);
        if (i + 1 >= arguments.size())
            throw Error("A opção " + name + " pede um valor");
        if (!values_.emplace(name.substr(2), arguments[i + 1]).second)
            throw Error("A opção " + name + " foi dada duas vezes");
    }
}

std::string Options::required(const std::string& name) const {
    auto value = optional(name);
    if (!value || value->empty())
        throw Error("Falta a opção --" + name);
    return *value;
}

std::optional<std::string> Options::optional(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string Options::value_or(const std::string& name, const std::string& fallback) const {
    return optional(name).value_or(fallback);
}

} // namespace vuz::publish
