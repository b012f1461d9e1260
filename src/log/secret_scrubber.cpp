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

// A letter or digit of a word: ASCII ones, and every byte of a UTF-8 or ISO-8859-1 letter.
bool word_byte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// The occurrence at `at` is the whole value, not a piece of a longer word: where the secret
// begins or ends with a letter or digit, the text has none right beside it. A one-letter
// password thus masks that letter standing alone, never every word holding it.
bool whole_value(const std::string& text, size_t at, const std::string& form) {
    const auto first = static_cast<unsigned char>(form.front());
    const auto last = static_cast<unsigned char>(form.back());
    if (word_byte(first) && at > 0 && word_byte(static_cast<unsigned char>(text[at - 1])))
        return false;
    const size_t end = at + form.size();
    if (word_byte(last) && end < text.size() && word_byte(static_cast<unsigned char>(text[end])))
        return false;
    return true;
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
            if (!whole_value(text, at, form)) {
                ++at;
                continue;
            }
            text.replace(at, form.size(), kSecretMask);
            at += std::char_traits<char>::length(kSecretMask);
        }
    }
    return text;
}

} // namespace vuz::log
