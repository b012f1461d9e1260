#include "publish/options.hpp"

#include "core/error.hpp"

#include <algorithm>

namespace vuz::publish {

Options::Options(const std::vector<std::string>& arguments, const std::vector<std::string>& known,
                 const std::vector<std::string>& repeatable) {
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        const bool is_repeatable =
            name.starts_with("--") &&
            std::find(repeatable.begin(), repeatable.end(), name.substr(2)) != repeatable.end();
        if (!name.starts_with("--") || (!is_repeatable && std::find(known.begin(), known.end(),
                                                                    name.substr(2)) == known.end()))
            throw Error("Opção desconhecida: " + name);
        if (i + 1 >= arguments.size())
            throw Error("A opção " + name + " pede um valor");
        if (is_repeatable) {
            if (arguments[i + 1].empty())
                throw Error("A opção " + name + " pede um valor");
            lists_[name.substr(2)].push_back(arguments[i + 1]);
            continue;
        }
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

std::vector<std::string> Options::all(const std::string& name) const {
    auto it = lists_.find(name);
    return it == lists_.end() ? std::vector<std::string>{} : it->second;
}

std::string Options::value_or(const std::string& name, const std::string& fallback) const {
    return optional(name).value_or(fallback);
}

} // namespace vuz::publish
