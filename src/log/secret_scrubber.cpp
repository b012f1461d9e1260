#include "log/secret_scrubber.hpp"

#include "core/text.hpp"

#include <algorithm>

namespace vuz::log {
namespace {

std::string percent_encoded(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

void SecretScrubber::add(const std::string& secret) {
    if (secret.empty())
        return;
    std::vector<std::string> forms{secret, percent_encoded(secret)};
    try {
        forms.push_back(utf8_to_latin1(secret));
    } catch (...) {
        // A secret outside ISO-8859-1 has no such form to look for.
    }
    for (std::string& form : forms)
        if (std::find(forms_.begin(), forms_.end(), form) == forms_.end())
            forms_.push_back(std::move(form));
    std::stable_sort(forms_.begin(), forms_.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
}

std::string SecretScrubber::scrub(std::string text) const {
    for (const std::string& form : forms_) {
        size_t at = 0;
        while ((at = text.find(form, at)) != std::string::npos) {
            text.replace(at, form.size(), kSecretMask);
            at += std::char_traits<char>::length(kSecretMask);
        }
    }
    return text;
}

} // namespace vuz::log
